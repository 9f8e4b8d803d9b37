/*
 * Lets the user set an opacity from 0 to 100 and previews it on a colour. Showing the panel
 * fetches the owner's colour and derives the percentage from its alpha; presses and moves on the
 * slider then go through Report, which stores the value, emits it and redraws the group. The panel
 * hides as soon as the pointer leaves it.
 */
#include "QSetOpcity.h"

#include "LangPackage.h"
#include "QVirSlider.h"
#include "ScreenMetrics.h"
#include "SkinPainter.h"
#include "WindowShape.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

QSetOpcity::QSetOpcity(std::function<std::optional<QColor>()> colourSource, QWidget *parent)
    : QWidget(parent)
    , m_colourSource(std::move(colourSource))
{
    const double s = GetScaleFactor();
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    resize(int(190 * s + 10), int(90 * s + 10));
    m_groupRect = QRect(int(10 * s + 5), int(15 * s + 5), int(170 * s), int(60 * s));
    m_trackRect = QRect(int(15 * s + 5), int(43 * s + 5), int(100 * s), int(5 * s));
    m_knobRect = QRect(m_trackRect.left(), int(m_trackRect.top() - (14 * s - m_trackRect.height()) / 2), int(14 * s),
                       int(14 * s));
    m_knobPic = LoadPixmap(QStringLiteral(":res/UI/resource/UI/image/Slider.png"));
    m_slider = std::make_unique<QVirSlider>(
        this, QRect(m_trackRect.left(), m_knobRect.top(), m_trackRect.width(), m_knobRect.height()), 0, 100);
    m_value = 100;
    m_slider->SetValue(100);
    new WindowShape(this);
}

QSetOpcity::~QSetOpcity() = default;

QColor QSetOpcity::GetPreviewColor() const
{
    // The stored colour's own alpha is ignored, as m_value supplies it. Integer division cuts the
    // result: 100 gives 255 and 50 gives 127.
    return QColor(m_color.red(), m_color.green(), m_color.blue(), m_value * 255 / 100);
}

void QSetOpcity::Report()
{
    // The clamp keeps the alpha worked out in GetPreviewColor within 0 to 255.
    m_value = std::clamp(m_slider->GetValue(), 0, 100);
    emit opcityChanged(m_value);
    repaint(m_groupRect);
}

void QSetOpcity::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (!(event->buttons() & Qt::LeftButton) || !m_groupRect.contains(p))
        return;
    // The drag begins with a press anywhere in the group, even if the slider turns that press
    // down, so later moves are still offered to the slider.
    m_dragging = true;
    if (m_slider->MousePress(p))
        Report();
}

void QSetOpcity::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && m_slider->MouseMove(event->position().toPoint()))
        Report();
}

void QSetOpcity::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    // A release redraws without emitting; values are sent by presses and moves.
    if (m_slider->MouseRelease(event->position().toPoint()))
        repaint(m_groupRect);
}

void QSetOpcity::leaveEvent(QEvent *event)
{
    hide();
    QWidget::leaveEvent(event);
}

void QSetOpcity::showEvent(QShowEvent *event)
{
    if (const std::optional<QColor> c = m_colourSource ? m_colourSource() : std::nullopt) {
        m_color = *c;
        // Converts alpha to a percentage, cutting the fraction: 128 gives 50. Report is not
        // called, so opening the panel does not send opcityChanged.
        m_value = int(m_color.alpha() / 255.0 * 100.0);
        m_slider->SetValue(m_value);
    }
    QWidget::showEvent(event);
}

void QSetOpcity::paintEvent(QPaintEvent *)
{
    const double s = GetScaleFactor();
    QPainter painter(this);
    DrawBarFrame(&painter, rect());
    painter.setPen(SkinTextColor());
    const QString t = GetLangString(QStringLiteral("STRING_OPICITY"));
    const QSize ts = GetTextSize(t, painter.font());
    painter.drawText(QPoint(int(m_groupRect.left() + 8 * s), m_groupRect.top() + ts.height() / 2), t);
    // The outline is left open along the top for the caption. It starts where the text begins,
    // runs round the left, bottom and right sides, and comes back along the top to stop just after
    // the text.
    QPainterPath frame;
    frame.moveTo(m_groupRect.left() + 8 * s, m_groupRect.top());
    frame.lineTo(m_groupRect.topLeft());
    frame.lineTo(m_groupRect.bottomLeft());
    frame.lineTo(m_groupRect.bottomRight());
    frame.lineTo(m_groupRect.topRight());
    frame.lineTo(m_groupRect.left() + ts.width() + 8, m_groupRect.top());
    painter.setPen(QColor(200, 200, 200, 200));
    painter.drawPath(frame);
    painter.fillRect(QRect(int(126 * s), int(40 * s), int(44 * s), int(20 * s)), GetPreviewColor());
    DrawSlider(&painter, m_knobPic.get(), m_slider.get(), m_trackRect, m_knobRect);
}
