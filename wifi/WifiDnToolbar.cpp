/*
 * Places and paints a bottom bar whose resolution stepper combines two step buttons, a slider with
 * ticks and a size label, and decides which camera size the stepper shows. A slider release emits
 * ResolutionRequested, while a step button's click goes on to the base class and comes back
 * through SetCurIndex. Either way the asked size is held in m_pending until UpdateResolutionLabel
 * finds the camera there, so the handle does not jump back in between. m_position and m_applied
 * count from 1, whereas arguments, the camera and the signal count from 0.
 */
#include "WifiDnToolbar.h"

#include "CommandIds.h"
#include "QResolutionWidget.h"
#include "QVirBtton.h"
#include "QVirSlider.h"
#include "ScreenMetrics.h"
#include "SkinPainter.h"

#include <QPainter>

#include <algorithm>
#include <optional>

namespace {

bool IsStepButton(int id)
{
    return id == CommandIds::AddResolution || id == CommandIds::SubResolution;
}

} // namespace

WifiDnToolbar::WifiDnToolbar(QWidget *parent, Camera camera, const QString &layoutPath)
    : QWindDnToolbar(parent, Shape{GetScreenRect(), 2, false, 531, {445, 630, 725, 820, 915}, true, true, layoutPath}),
      m_camera(std::move(camera))
{
    const double s = GetScaleFactor();
    const QRect area = GetRect();
    const QRect zoomTrack = GetTrackRect();
    // Distances are taken from the bar's right edge and scaled: at scale 1 and width 1920 the
    // track starts at x 1204. The slider gets the track's width but the handle's height.
    m_resTrack = QRect(int(area.width() - 716 * s), zoomTrack.top(), int(90 * s), int(5 * s));
    m_resHandle = QRect(m_resTrack.left(), HandleRect().top(), int(14 * s), int(14 * s));
    m_resSlider = std::make_unique<QVirSlider>(
        this, QRect(m_resTrack.left(), m_resHandle.top(), m_resTrack.width(), m_resHandle.height()), 0, 50);
    MoveSliderToIndex(m_position - 1);
}

WifiDnToolbar::~WifiDnToolbar() = default;

// Spreads the positions evenly over the slider's 0 to 50 range, dropping fractions: with 5 sizes
// the step is 12.5, so position 3 gives 37. With count 1 the division would be by zero, so counts
// below 2 return early: 0 for none, 10 for one.
int WifiDnToolbar::SliderValue(int p, int count)
{
    if (count < 2)
        return count * 10;
    const float step = 50.0f / float(count - 1);
    return int(double(p) * double(step));
}

void WifiDnToolbar::MoveSliderToIndex(int p)
{
    m_resSlider->SetValue(SliderValue(p, m_count));
}

QString WifiDnToolbar::SizeText(int position) const
{
    const QSize size = m_camera.sizeAt ? m_camera.sizeAt(position) : QSize(0, 0);
    return QString::number(size.width()) + QStringLiteral("*") + QString::number(size.height());
}

QRect WifiDnToolbar::StepperArea() const
{
    const double s = GetScaleFactor();
    const QRect label(int(m_resTrack.left() - 20 * s), int(m_resTrack.top() - 30 * s), int(m_resTrack.width() + 40 * s),
                      int(30 * s));
    return label.united(m_resHandle);
}

void WifiDnToolbar::SetResolutionCount(int count)
{
    m_count = count;
    MoveSliderToIndex(m_position - 1);
    update();
}

void WifiDnToolbar::ChangPixCount(int ncount)
{
    m_count = ncount;
    SetEnable(ncount != 1);
}

void WifiDnToolbar::SetCurIndex(int n)
{
    // m_applied follows, so releasing the slider on this same position later emits nothing. With 4
    // sizes and the camera at 1, n = 2 gives position 3 and m_pending 2; n = -1 gives position 0
    // and no pending size.
    m_position = n + 1;
    m_applied = m_position;
    // Only a size of the known list can have been asked for.
    m_pending = (n >= 0 && n < m_count && n != CameraPosition()) ? n : -1;
    MoveSliderToIndex(n);
    m_label = SizeText(n);
    update(StepperArea());
}

void WifiDnToolbar::UpdateResolutionLabel()
{
    // Once the camera's place in its list is known the stepper stands there, unless a size
    // asked for is still on its way: steps then start from where the camera really is.
    const QString before = m_label;
    const int was = m_position;
    const int camera = CameraPosition();
    // A pending size blocks the move until the camera reports exactly that place: with m_pending
    // 2, camera 1 changes nothing, while camera 2 ends the wait.
    if (camera >= 0 && (m_pending < 0 || m_pending == camera)) {
        m_pending = -1;
        if (m_position != camera + 1) {
            m_position = camera + 1;
            m_applied = m_position;
            MoveSliderToIndex(camera);
        }
    }
    if (m_position < 1)
        m_position = 1;
    m_label = SizeText(m_position - 1);
    if (m_label != before || m_position != was)
        update(StepperArea());
}

QString WifiDnToolbar::ResolutionText()
{
    // Before the first frame the stored label is returned as it stands; afterwards the stepper's
    // own position decides, even while the camera is still elsewhere.
    if (m_camera.firstFrame && m_camera.firstFrame()) {
        const int camera = CameraPosition();
        m_label = SizeText(camera);
        if (m_position - 1 != camera)
            m_label = SizeText(m_position - 1);
    }
    return m_label;
}

void WifiDnToolbar::SetEnable(bool on)
{
    m_stepperOn = on;
    for (QVirBtton *b : Bttons())
        if (IsStepButton(b->GetID()))
            b->SetEnable(on);
    update();
}

void WifiDnToolbar::OnBtState(int uID)
{
    QWindDnToolbar::OnBtState(uID);
    for (QVirBtton *b : Bttons())
        if (IsStepButton(b->GetID()))
            b->SetState(m_stepperOn ? 0 : 4);
}

void WifiDnToolbar::OnBtClick(int uID)
{
    if (const std::optional<ColorMode> mode = CommandIds::ColorModeOfButton(uID))
        m_colourMode = *mode;
    if (IsStepButton(uID) && !m_stepperOn)
        return;
    // The page steps the stepper (SetCurIndex) when it serves the command.
    QWindDnToolbar::OnBtClick(uID);
}

QList<int> WifiDnToolbar::TickXs() const
{
    const double s = GetScaleFactor();
    const int width = GetRect().width();
    QList<int> xs;
    if (m_count < 2) {
        xs.append(int(width - 714 * s + 45 * s));
        return xs;
    }
    // The sum keeps its fraction and just the stored copies are cut, so rounding does not build
    // up. At scale 1, width 1920 and 5 sizes the step is 20 and the ticks fall at 1209, 1229,
    // 1249, 1269 and 1289.
    const float step = float((90 * s - 10) / (m_count - 1));
    float x = float(width - 716 * s + 5);
    xs.append(int(x));
    for (int i = 1; i < m_count; ++i) {
        x += step;
        xs.append(int(x));
    }
    return xs;
}

void WifiDnToolbar::DrawBttons(QPainter *painter)
{
    const double s = GetScaleFactor();
    const QRect area = GetRect();
    static constexpr int kMarkerX[] = {994, 949, 904, 859};
    const int k = kMarkerX[ColorModeIndex(m_colourMode)];
    if (QPixmap *marker = GetDownBkPic(0))
        painter->drawPixmap(QRect(int(area.width() - k * s), area.top() + ButtonTop(), int(40 * s), int(40 * s)), *marker);
    DrawSeparators(painter);
    // The camera's count as it stands: 0 while no list is known, so that 113/114 step within
    // what there is (the main window reports a count only once a list arrives).
    if (m_camera.count)
        m_count = m_camera.count();
    const int y = int(m_resTrack.bottom() + 8 * s);
    const int length = int(3 * s);
    for (int x : TickXs())
        painter->drawLine(x, y, x, y + length);
    QVirToolBar::DrawBttons(painter);
    DrawZoomText(painter);
    DrawCentredText(painter, ResolutionText(), m_resTrack);
    DrawZoomSlider(painter);
    if (QPixmap *track = TrackPic())
        painter->drawPixmap(m_resTrack, *track);
    if (m_stepperOn)
        DrawSlider(painter, HandlePic(), m_resSlider.get(), m_resTrack, m_resHandle);
    else
        DrawSliderDefault(painter, HandlePic(), m_resSlider.get(), m_resTrack, m_resHandle);
}

bool WifiDnToolbar::PressOtherSlider(QPoint pos)
{
    if (!m_stepperOn || !m_resSlider->MousePress(pos))
        return false;
    m_resDragging = true;
    update();
    return true;
}

void WifiDnToolbar::MoveOtherSlider(QPoint pos)
{
    if (m_resDragging && m_stepperOn && m_resSlider->MouseMove(pos))
        update();
}

void WifiDnToolbar::ReleaseOtherSlider(QPoint pos)
{
    const bool dragged = m_resDragging;
    // Cleared before any check, so a release that is refused still ends the drag.
    m_resDragging = false;
    if (!dragged || !m_stepperOn || !m_resSlider->MouseRelease(pos))
        return;
    const int chosen = QResolutionWidget::ValueToIndex(m_resSlider->GetValue(), m_count);
    m_position = std::clamp(chosen, 1, std::max(m_count, 1));
    if (m_position != m_applied) {
        m_applied = m_position;
        // m_pending is set before the signal, so a slot that calls UpdateResolutionLabel at once
        // already finds the request and leaves the handle alone.
        m_pending = m_position - 1 != CameraPosition() ? m_position - 1 : -1;
        emit ResolutionRequested(m_position - 1);
    }
    MoveSliderToIndex(m_position - 1);
    // The handle was last drawn where the pointer let go: that place and its tick both.
    update(StepperArea());
}
