/*
 * Runs the frame-size panel, which ties a 0 to 50 slider to a list of sizes. m_current is the
 * 1-based size shown, while m_applied remembers the one last handed over, so a release reports a
 * change just when the two differ. SliderToIndex turns an index into a slider value and
 * ValueToIndex goes the other way. Dragging moves the handle alone; the size, its label and the
 * ResolutionChosen signal wait for the release.
 */
#include "QResolutionWidget.h"

#include "CommandIds.h"
#include "QVirBtton.h"
#include "QVirSlider.h"
#include "ScreenMetrics.h"
#include "SkinPainter.h"
#include "ToolbarLayout.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

QResolutionWidget::QResolutionWidget(QWidget *parent, ICommandSink *sink, int count,
                                     std::function<QSize(int)> sizeOf)
    : QPopupBar(parent, sink, QRect(0, 0, int(205 * GetScaleFactor()), int(100 * GetScaleFactor() + 10)),
                QPoint(int(761 * GetScaleFactor()), int(160 * GetScaleFactor()))),
      m_count(count), m_sizeOf(std::move(sizeOf))
{
    const double s = GetScaleFactor();
    resize(m_panelRect.width(), m_panelRect.height() + 5);
    m_handlePic = LoadPixmap(ToolbarLayout::kImageDir + QStringLiteral("Slider.png"));
    m_trackPic = LoadPixmap(ToolbarLayout::kImageDir + QStringLiteral("SliderAll.png"));
    LoadSection(11, false);
    m_trackRect = QRect(int(55 * s), int(80 * s), int(90 * s), int(5 * s));
    // The handle is centred on the track's height: at scale 1 the track is 5 high at y 80 and the
    // 14-pixel handle starts at y 75.
    m_handleRect = QRect(m_trackRect.left(), int(m_trackRect.top() - (14 * s - m_trackRect.height()) / 2),
                         int(14 * s), int(14 * s));
    m_slider = std::make_unique<QVirSlider>(
        this, QRect(m_trackRect.left(), m_handleRect.top(), m_trackRect.width(), m_handleRect.height()), 0, 50);
}

QResolutionWidget::~QResolutionWidget() = default;

void QResolutionWidget::SetCurIndex(int n)
{
    // The upper bound is raised to at least 1 because std::clamp needs ordered bounds, which a
    // count of 0 would break.
    m_current = std::clamp(n + 1, 1, std::max(m_count, 1));
    // The page has handed this size to the camera: a release of the slider on the size it
    // came from switches back.
    m_applied = m_current;
    SliderToIndex(m_current - 1);
    update();
}

// Moves by delta and stops at either end of the list. No signal is sent, and the result counts as
// applied, so a later slider release on the same size stays silent.
void QResolutionWidget::StepIndex(int delta)
{
    m_current = std::clamp(m_current + delta, 1, std::max(m_count, 1));
    SliderToIndex(m_current - 1);
    m_applied = m_current;
}

void QResolutionWidget::ChangPixCount(int ncount)
{
    m_count = ncount;
    // A shorter list pulls the current size into range: size 5 becomes 3 when three sizes remain.
    // The slider itself is not moved here.
    m_current = std::clamp(m_current, 1, std::max(m_count, 1));
    SetEnable(ncount != 1);
}

void QResolutionWidget::SetEnable(bool on)
{
    for (QVirBtton *b : Bttons())
        if (b->GetID() == CommandIds::AddResolution || b->GetID() == CommandIds::SubResolution)
            b->SetEnable(on);
    update();
}

QString QResolutionWidget::GetLabel()
{
    // The callback counts from 0. With no callback or an empty size the previous text is kept, so
    // the label does not go blank when the camera disappears.
    const QSize size = m_sizeOf ? m_sizeOf(m_current - 1) : QSize();
    if (!size.isEmpty())
        m_label = QString::number(size.width()) + QStringLiteral("*") + QString::number(size.height());
    return m_label;
}

void QResolutionWidget::SliderToIndex(int n)
{
    // n counts from 0. With fewer than two sizes the handle rests at the far end, which also
    // avoids dividing by zero. The step is a whole number: four sizes give 16, so the last one
    // sits at 48, which ValueToIndex still reads as size 4.
    m_slider->SetValue(m_count < 2 ? 50 : n * (50 / (m_count - 1)));
}

// Nearest size to a slider value; a value on the midpoint between two sizes takes
// the lower one, so every value has exactly one answer.
int QResolutionWidget::ValueToIndex(int value, int count)
{
    if (count < 2)
        return 1;
    const float step = 50.0f / float(count - 1);
    for (int i = 0; i < count - 1; ++i) {
        // Each size owns the values up to halfway to its neighbour. With three sizes the step is
        // 25 and the boundaries are 12.5 and 37.5, so 12 gives 1, 13 gives 2 and 38 gives 3.
        const float boundary = float(i) * step + step / 2.0f;
        if (float(value) <= boundary)
            return i + 1;
    }
    return count;
}

void QResolutionWidget::OnBtState(int)
{
    for (QVirBtton *b : Bttons()) {
        b->SetState(0);
        // The step buttons follow m_sliderOn, the same flag that decides whether the slider reacts
        // to the mouse and how it is drawn.
        if (b->GetID() == CommandIds::AddResolution || b->GetID() == CommandIds::SubResolution)
            b->SetState(m_sliderOn ? 0 : 4);
    }
}

void QResolutionWidget::PaintPanel(QPainter *painter)
{
    const double s = GetScaleFactor();
    DrawBarFrame(painter, QRect(0, int(50 * s), m_panelRect.width(), int(m_panelRect.height() - 50 * s)));
    DrawBttons(painter);
}

void QResolutionWidget::DrawBttons(QPainter *painter)
{
    const double s = GetScaleFactor();
    if (m_count >= 2) {
        // The ticks are inset 5 pixels from both track ends. At scale 1 five sizes are 20 apart,
        // from x 60 to x 140.
        const float step = float(90 * s - 10) / float(m_count - 1);
        float x = float(55 * s + 5);
        const int y0 = int(m_trackRect.bottom() + 8 * s);
        for (int i = 0; i < m_count; ++i, x += step)
            painter->drawLine(QPointF(x, y0), QPointF(x, y0 + int(3 * s)));
    }
    // The base class is named explicitly because an unqualified call would recurse into this
    // override.
    QVirToolBar::DrawBttons(painter);
    const QString label = GetLabel();
    const QFontMetrics fm(painter->font());
    painter->drawText(m_trackRect.center().x() - fm.horizontalAdvance(label) / 2, m_trackRect.center().y() - 10,
                      label);
    if (m_trackPic)
        painter->drawPixmap(m_trackRect, *m_trackPic);
    if (m_sliderOn)
        DrawSlider(painter, m_handlePic.get(), m_slider.get(), m_trackRect, m_handleRect);
    else
        DrawSliderDefault(painter, m_handlePic.get(), m_slider.get(), m_trackRect, m_handleRect);
}

void QResolutionWidget::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && GetRect().contains(pos)) {
        m_dragging = false;
        PressButtonsAt(pos);
        if (m_sliderOn && m_slider->MousePress(pos))
            m_dragging = true;
    }
    QWidget::mousePressEvent(event);
}

void QResolutionWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    MouseMove(pos);
    if (m_dragging && m_sliderOn && m_slider->MouseMove(pos))
        update();
    QWidget::mouseMoveEvent(event);
}

void QResolutionWidget::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (ReleaseButtons(pos)) {
        // Requiring at least one size keeps the clamp bounds on the next line ordered.
        if (m_sliderOn && m_dragging && m_slider->MouseRelease(pos) && m_count >= 1) {
            m_current = std::clamp(ValueToIndex(m_slider->GetValue()), 1, m_count);
            if (m_current != m_applied) {
                // Recorded before the signal, so a slot that calls back into this widget already
                // sees the new size as applied.
                m_applied = m_current;
                emit ResolutionChosen(m_current - 1);
            }
            // Snaps the handle even when the size is unchanged: with three sizes, a release at 30
            // means size 2 and returns the slider to 25.
            SliderToIndex(m_current - 1);
            update();
        }
        m_dragging = false;
    }
    QWidget::mouseReleaseEvent(event);
}
