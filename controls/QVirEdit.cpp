/*
 * Keeps the text, focus and caret of a box that its owner paints and feeds with presses, and
 * reports changes back through ITextEvent. m_textSize is measured from the displayed text, not the
 * stored one, and the caret position is worked out from it.
 */
#include "QVirEdit.h"

#include "ITextEvent.h"
#include "ScreenMetrics.h"

#include <QLine>
#include <QPainter>

QVirEdit::QVirEdit(ITextEvent *owner, QRect rect, int id)
    : m_id(id), m_rect(rect), m_owner(owner),
      m_font(QStringLiteral("Arial"), static_cast<int>(10 * GetScaleFactor()), QFont::Normal, false)
{
    // Measuring one letter gives the caret a height before any text has been set.
    m_textSize = ::GetTextSize(QStringLiteral("l"), m_font);
}

void QVirEdit::SetText(QString text)
{
    m_text = text;
    m_textSize = ::GetTextSize(DisplayText(), m_font);
    if (m_owner)
        m_owner->OnTextChanged(m_id, m_text);
}

void QVirEdit::SetMasked(bool on)
{
    m_masked = on;
    // Bullets and letters differ in width, so the caret would sit wrong without a new measurement.
    m_textSize = ::GetTextSize(DisplayText(), m_font);
}

QString QVirEdit::DisplayText() const
{
    return m_masked ? QString(m_text.size(), QChar(0x2022)) : m_text;
}

bool QVirEdit::MousePress(QPoint pt)
{
    if (m_rect.contains(pt)) {
        // Set before the callbacks, so an owner that asks IsFocused() inside them gets the new
        // state.
        m_focused = true;
        if (m_owner) {
            m_owner->OnTextFocus(m_id);
            m_owner->OnTextFocusUpdate(m_id);
            m_owner->OnRepaint();
        }
    } else {
        m_focused = false;
        m_caret = false;
    }
    return m_focused;
}

void QVirEdit::ToggleCaret()
{
    if (!m_focused)
        return;
    m_caret = !m_caret;
    if (m_owner)
        m_owner->OnRepaint();
}

QLine QVirEdit::CaretLine() const
{
    const double s = GetScaleFactor();
    const QPoint c = m_rect.center();
    // With the centre at x 100, a text 40 wide and scale 1, the caret stands at 100 + 20 + 2 =
    // 122.
    const int x = static_cast<int>(c.x() + m_textSize.width() / 2.0 + 2 * s);
    const int half = m_textSize.height() / 2;
    return QLine(x, c.y() - half, x, c.y() + half);
}

void QVirEdit::Draw(QPainter *painter)
{
    painter->fillRect(m_rect, QColor(255, 255, 255, 200));
    painter->drawRect(m_rect);
    painter->drawText(m_rect, Qt::AlignHCenter | Qt::AlignVCenter, DisplayText());
    // Only the focused box has its caret flag set by the owner.
    if (m_caret)
        painter->drawLine(CaretLine());
}
