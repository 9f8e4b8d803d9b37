/*
 * Handles the press and the painting of one option control, and tells its owner about a press
 * through IBtEvent.
 */
#include "QVirRadio.h"

#include "IBtEvent.h"
#include "ScreenMetrics.h"

#include <QPainter>

QVirRadio::QVirRadio(IBtEvent *owner, QRect rect, int id, QString caption)
    : m_id(id), m_rect(rect),
      m_font(QStringLiteral("Arial"), static_cast<int>(10 * GetScaleFactor()), QFont::Normal),
      m_caption(caption), m_owner(owner)
{
    m_captionSize = GetTextSize(caption, m_font);
}

bool QVirRadio::MousePress(QPoint pt)
{
    if (m_rect.contains(pt)) {
        m_pressed = true;
        if (m_owner) {
            // The owner gets the state call first, then the click, and the repaint last, so the
            // repaint can show what the click changed.
            m_owner->OnBtState(m_id);
            m_owner->OnBtClick(m_id);
            m_owner->OnRepaint();
        }
    } else {
        m_pressed = false;
    }
    return m_pressed;
}

void QVirRadio::Draw(QPainter *painter)
{
    const double s = GetScaleFactor();
    const int d = static_cast<int>(12 * s);
    // The circle is centred on the height: centre y 20 and diameter 12 put its top at 14.
    const QRect circle(m_rect.left(), static_cast<int>(m_rect.center().y() - d / 2.0), d, d);
    painter->setBrush(QColor(255, 255, 255, 200));
    painter->drawEllipse(circle);
    painter->drawText(m_rect, Qt::AlignHCenter | Qt::AlignVCenter, m_caption);
    if (m_checked) {
        painter->setBrush(QColor(0, 0, 0, 200));
        painter->drawEllipse(circle);
    }
    // Shapes painted later with the same painter would otherwise be filled.
    painter->setBrush(Qt::NoBrush);
}
