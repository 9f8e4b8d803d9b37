#include "QVideoShowWidget.h"

#include "GuiThreadCheck.h"

#include "CompareHost.h"
#include "GeometryHelpers.h"
#include "IFrameSwitch.h"
#include "IMarkHost.h"
#include "LiveMarkLayers.h"
#include "LiveViewAngle.h"
#include "PressEndWatch.h"
#include "QMsgWnd.h"
#include "ReducedFrame.h"
#include "ScreenMetrics.h"
#include "VideoDevice.h"
#include "VideoHost.h"
#include "VideoMarkLayer.h"
#include "ViewMode.h"
#include "ViewType.h"
#include "ov.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// The zoom shown stays within 10..600 %: steps 38 (11 %) to 59 (515 %) of the scale.
constexpr int kMinZoom = 10;
constexpr int kLowestStep = 38;
constexpr int kHighestStep = 59;

QTransform AboutPoint(QPoint c, float sx, float sy, qreal degrees = 0)
{
    QTransform t;
    t.translate(c.x(), c.y());
    if (degrees != 0)
        t.rotate(degrees);
    else
        t.scale(sx, sy);
    t.translate(-c.x(), -c.y());
    return t;
}

QPoint Trunc(QPointF p)
{
    return QPoint(int(p.x()), int(p.y()));
}

// The whole pixels an image drawn into rect through view surely covers; empty when view turns the
// picture by an angle other than a multiple of 90 degrees.
QRect CoveredPixels(const QTransform &view, const QRect &rect)
{
    const bool axisAligned =
        view.isAffine() && ((view.m12() == 0 && view.m21() == 0) || (view.m11() == 0 && view.m22() == 0));
    if (!axisAligned || rect.isEmpty())
        return {};
    // Pixels on a fractional edge may be left to the background.
    return view.mapRect(QRectF(rect)).toAlignedRect().adjusted(1, 1, -1, -1);
}

} // namespace

QVideoShowWidget::QVideoShowWidget(QWidget *parent, QString devName, bool isPane, VideoDevice *device,
                                   VideoHost *host)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::SubWindow | Qt::WindowStaysOnTopHint),
      m_isPane(isPane), m_device(device), m_host(host),
      m_liveAngle(host && !isPane ? &host->LiveAngle() : nullptr)
{
    m_feed.SetName(devName);
    m_feed.TakePrevName(QString()); // no previous camera
    setAttribute(Qt::WA_TranslucentBackground);
    // Every pixel of the view is painted (white around the picture), so what lies beneath is not.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    const QRect avail = GetAvailableRect();
    resize(avail.size());
    move(0, 0);
    m_viewRect = rect();
    if (PortraitCamera() && HostViewType() == ViewType::Video)
        m_rotate = 90;
    connect(&m_feed, &FrameSlot::FrameReady, this, &QVideoShowWidget::OnFrameReady, Qt::QueuedConnection);
    // Over the view, as a child: a window of its own would show black without a compositor.
    m_zoomTip = new QMsgWnd(this);
    m_zoomTip->hide();
    m_tipTimer = new QTimer(this);
    m_pressEnd = new PressEndWatch(this, [this] {
        if (m_pressed)
            EndPress();
    });
    connect(m_tipTimer, &QTimer::timeout, this, &QVideoShowWidget::timeOutFunc, Qt::QueuedConnection);
    if (m_device)
        connect(m_device, &VideoDevice::ChangedResolut, this, &QVideoShowWidget::OnChangedResolFinished,
                Qt::QueuedConnection);
    if (m_host)
        AttachMarkLayers(m_host->GetMarkHost());
}

void QVideoShowWidget::SetForm(Form form)
{
    m_refitOnNewWidth = form.refitOnNewWidth;
    m_holdFrames = form.holdFramesWhilePanning;
    m_antialiased = form.antialiased;
    if (form.screenSized) {
        resize(GetScreenRect().size());
        m_viewRect = rect();
    }
}

void QVideoShowWidget::OnChangedResolFinished()
{
    m_laidOut = false;
    if (m_markLayer)
        m_markLayer->ClearMarks();
}

void QVideoShowWidget::AttachMarkLayers(IMarkHost *host, IFrameSwitch *frames)
{
    if (!host || m_liveLayers)
        return;
    m_markHost = host;
    // Panes have no device of their own: their presses hold the frames through frames.
    m_liveLayers = std::make_unique<LiveMarkLayers>(this, this, host, m_device, frames);
    m_liveLayers->SetPressListener(m_panePressed);
    m_markLayer = m_liveLayers.get();
}

void QVideoShowWidget::SetPaneLink(std::function<QPoint()> home, std::function<void(QPoint)> pressed)
{
    m_paneHome = std::move(home);
    m_panePressed = std::move(pressed);
    if (m_liveLayers)
        m_liveLayers->SetPressListener(m_panePressed);
}

QVideoShowWidget::QVideoShowWidget(const QString &devName, QWidget *parent)
    : QVideoShowWidget(parent, devName, false)
{
}

QVideoShowWidget::~QVideoShowWidget()
{
    // A view gone mid-drag (not hidden first) leaves the camera's frames flowing.
    if (m_framesHeld)
        HoldFrames(false);
    // The layers go first, while the view and its device are whole.
    if (m_markLayer == m_liveLayers.get())
        m_markLayer = nullptr;
    m_liveLayers.reset();
}

void QVideoShowWidget::setImage(const QImage &image)
{
    if (!CheckGuiThread("QVideoShowWidget::setImage"))
        return;
    m_feed.Offer(image);
    // The picture at once, its layout as for a camera frame, from the event loop.
    ShowNewestFrame(false);
}

QVideoShowWidget::FrameChange QVideoShowWidget::AdoptNewestFrame()
{
    if (!CheckGuiThread("QVideoShowWidget::AdoptNewestFrame"))
        return FrameChange::None;
    FrameSlot::Taken taken = m_feed.Take();
    if (taken.refit)
        m_laidOut = false;
    if (!taken.fresh)
        return FrameChange::None;
    const QSize frameSize = ReducedFrame::CameraSize(taken.image);
    const bool newWidth = frameSize.width() != m_frameSize.width();
    m_image = std::move(taken.image);
    m_frameSize = frameSize;
    return (m_refitOnNewWidth ? newWidth : !m_laidOut) ? FrameChange::NewSize : FrameChange::Same;
}

void QVideoShowWidget::ShowWaitingFrame()
{
    ShowNewestFrame(true);
}

// However many frames came, one request waits and the GUI thread paints the newest, never a
// backlog (update() coalesces too).
void QVideoShowWidget::OnFrameReady()
{
    m_feed.RepaintTaken();
    ShowNewestFrame(true);
}

void QVideoShowWidget::ShowNewestFrame(bool layOutNow)
{
    switch (AdoptNewestFrame()) {
    case FrameChange::None: // a paint took it already
        return;
    case FrameChange::Same:
        emit VideoFramePlay();
        // Only the picture changes (and the marks drawn over it, which reach a few pixels past
        // its edges): what lies around it on the screen is left as it is.
        update(m_viewMatrix.mapRect(QRectF(m_imageRect)).toAlignedRect().adjusted(-3, -3, 3, 3) & m_viewRect);
        return;
    case FrameChange::NewSize:
        if (layOutNow) {
            emit VideoNewsizeFramePlay();
            LayOutNewFrame();
        } else {
            QueueLayout();
        }
        return;
    }
}

void QVideoShowWidget::QueueLayout()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            emit VideoNewsizeFramePlay();
            LayOutNewFrame();
        },
        Qt::QueuedConnection);
}

void QVideoShowWidget::LayOutNewFrame()
{
    if (m_laidOut)
        return update(m_viewRect);
    FitToWindow();
    update(m_viewRect);
    ShowZoomTip();
}

void QVideoShowWidget::timeOutFunc()
{
    m_zoomTip->hide();
}

int QVideoShowWidget::StepPercent(int step)
{
    float x = 1.0f;
    for (int i = 50; i < step; ++i)
        x *= 1.2f;
    for (int i = step; i < 50; ++i)
        x *= 0.8333333f;
    return int(100.0f * x);
}

void QVideoShowWidget::SetZoomStep(int step)
{
    m_zoom = StepPercent(step);
    while (m_zoom < 10) {
        ++step;
        m_zoom = StepPercent(step);
        if (m_zoom > 10)
            m_zoom = 10;
    }
    while (m_zoom > 600) {
        --step;
        m_zoom = StepPercent(step);
        if (m_zoom < 600)
            m_zoom = 600;
    }
    m_zoomStep = step;
    SetZoom(m_zoom);
}

void QVideoShowWidget::ZoomIn()
{
    SetZoomStep(m_zoomStep + 1);
}

void QVideoShowWidget::ZoomOut()
{
    SetZoomStep(m_zoomStep - 1);
}

void QVideoShowWidget::SetZoom(int percent)
{
    m_zoom = percent;
    // The zoom buttons and the wheel step on from the step nearest the percent now shown (a
    // slider drag sets any), so a step in never shrinks the picture and a step out never grows it.
    m_zoomStep = NearestStep(percent);
    ZoomAtPoint(percent, m_viewRect.center(), false);
}

int QVideoShowWidget::NearestStep(int percent)
{
    int nearest = kLowestStep;
    for (int s = kLowestStep + 1; s <= kHighestStep; ++s) {
        if (std::abs(StepPercent(s) - percent) < std::abs(StepPercent(nearest) - percent))
            nearest = s;
    }
    return nearest;
}

int QVideoShowWidget::SnapZoomToStep(int percent, int *step)
{
    // The step at or below the percentage, so a fitted picture is never larger than the
    // window; below the scale's lowest shown step (11 %) the zoom's floor of 10 % holds.
    int s = kHighestStep;
    while (s > kLowestStep && StepPercent(s) > percent)
        --s;
    *step = s;
    return std::min(StepPercent(s), std::max(percent, kMinZoom));
}

void QVideoShowWidget::ZoomAtPoint(int percent, QPoint centre, bool fromFit)
{
    const int w0 = m_imageRect.width();
    const QPoint c = m_viewRect.center();
    if (m_laidOut && !fromFit) {
        const float undo = 1.0f / (m_appliedZoom / 100.0f);
        m_zoomMatrix = AboutPoint(m_zoomCentre, undo, undo);
        m_imageRect = m_zoomMatrix.mapRect(m_imageRect);
        SyncLayers();
    }
    if (!fromFit)
        m_fitStands = false;
    m_appliedZoom = percent;
    const float f = percent / 100.0f;
    m_zoomMatrix = AboutPoint(centre, f, f);
    m_imageRect = m_zoomMatrix.mapRect(m_imageRect);
    m_origin = m_imageRect.topLeft();
    SyncLayers();
    if (m_markLayer && w0 > 0)
        m_markLayer->ZoomMarks(float(m_imageRect.width()) / w0, c);
    emit ChangePixZoom(m_zoom);
    m_zoomCentre = centre;
    RefreshCaptureRegion();
    PublishShownSize();
    if (m_laidOut && !fromFit)
        ShowZoomTip();
    update();
}

void QVideoShowWidget::ActualSize()
{
    m_fitStands = false;
    m_viewMatrix = QTransform();
    const int iw = m_frameSize.width(), ih = m_frameSize.height();
    // Before the first layout the image rectangle is empty: the marks stay unscaled.
    const float r = m_imageRect.width() > 0 ? float(iw) / float(m_imageRect.width()) : 1.0f;
    const QPoint c = m_viewRect.center();
    const QPoint q = AboutPoint(c, r, r).map(m_imageRect.topLeft());
    m_imageRect = QRect((width() - iw) / 2, (height() - ih) / 2, iw, ih);
    SyncLayers();
    m_origin = m_imageRect.topLeft();
    m_angle = 0;
    m_zoom = 100;
    m_zoomStep = 50;
    m_appliedZoom = 100;
    if (m_markLayer) {
        m_markLayer->RotateMarks(0, c);
        m_markLayer->ZoomMarks(r, c);
        m_markLayer->MoveMarks(m_imageRect.topLeft() - q);
    }
    RefreshCaptureRegion();
    PublishShownSize();
    update();
}

void QVideoShowWidget::FitToWindow()
{
    int w = m_frameSize.width(), h = m_frameSize.height();
    if (w <= 0 || h <= 0)
        return;
    if (m_rotate == 90 || m_rotate == -90 || m_rotate == 270 || m_rotate == -270)
        std::swap(w, h);
    const float zw = float(width()) / float(w);
    const float zh = float(height()) / float(h);
    const float z = zw < zh ? zw : zh;
    ActualSize();
    m_zoom = std::clamp(int(z * 100.0f), 10, 600);
    m_zoom = SnapZoomToStep(m_zoom, &m_zoomStep);
    m_zoomCentre = rect().center();
    ZoomAtPoint(m_zoom, m_zoomCentre, true);
    m_laidOut = true;
    m_angle = 0;
    if (PortraitCamera() && HostViewType() == ViewType::Comparison)
        m_rotate = IsActive() ? 90 : 0;
    RotateView(m_rotate);
    m_fitStands = true;
    m_fitSize = size();
}

void QVideoShowWidget::RotateView(int degrees)
{
    m_fitStands = false;
    m_angle = degrees;
    const QPoint c = m_viewRect.center();
    m_viewMatrix = AboutPoint(c, 1, 1, degrees);
    if (m_markLayer) {
        m_markLayer->SetViewMatrix(m_viewMatrix, m_imageRect);
        m_markLayer->RotateMarks(degrees, c);
    }
    if (!m_isPane) {
        if (m_liveAngle)
            m_liveAngle->Set(float(degrees));
        emit ViewTurned(degrees);
    }
    update();
}

void QVideoShowWidget::MoveImage(QPoint delta)
{
    m_fitStands = false;
    m_origin += delta;
    m_imageRect = QRect(m_origin, m_imageRect.size());
    if (m_markLayer)
        m_markLayer->SetViewMatrix(m_viewMatrix, m_imageRect);
    RefreshCaptureRegion();
    repaint();
}

void QVideoShowWidget::SyncLayers()
{
    if (m_selShown) {
        const QRect r = m_zoomMatrix.mapRect(m_selRect);
        SetSelectRect(r.topLeft(), r.bottomRight());
    }
    if (m_markLayer)
        m_markLayer->SetViewMatrix(m_viewMatrix, m_imageRect);
}

void QVideoShowWidget::DrawImage(QPainter *painter)
{
    if (m_shown.Draw(painter, m_viewMatrix, m_imageRect, m_image))
        return;
    painter->setTransform(m_viewMatrix);
    painter->drawImage(m_imageRect, m_image);
    painter->resetTransform();
}

int QVideoShowWidget::SetResolution(int index)
{
    ClearSelection();
    // Fit and marks follow when the camera reports the switch (OnChangedResolFinished).
    const bool ok = m_device && m_device->SetResolution(index);
    return ok ? 1 : 0;
}

void QVideoShowWidget::paintEvent(QPaintEvent *)
{
    // The newest frame at paint time, whatever the queue still holds.
    if (AdoptNewestFrame() == FrameChange::NewSize)
        QueueLayout();
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing, m_antialiased);
    const bool hasImage = !m_image.isNull();
    QRegion background(m_viewRect);
    // White only around an opaque picture: under it the fill would be painted over at once.
    if (hasImage && !m_image.hasAlphaChannel())
        background -= CoveredPixels(m_viewMatrix, m_imageRect);
    for (const QRect &r : background)
        painter.fillRect(r, Qt::white);
    if (hasImage)
        DrawImage(&painter);
    if (hasImage && !m_paintedPicture) {
        m_paintedPicture = true;
        ovWriteStage("first picture painted");
        emit FirstPicturePainted();
    }
    if (m_selShown) {
        painter.setTransform(m_viewMatrix);
        painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(m_selRect);
        for (int i = 4; i < 8; ++i)
            painter.fillRect(m_handles[i], QColor(0, 255, 0));
        painter.resetTransform();
    }
    if (m_showQuad && m_device) {
        const QPolygon corners = m_device->GetDocumentCorners();
        m_quad.clear();
        for (const QPoint &p : corners)
            m_quad << QPoint(int(p.x() * m_zoom / 100.0), int(p.y() * m_zoom / 100.0)) + m_origin;
        painter.setTransform(m_viewMatrix);
        painter.setPen(QPen(QColor(255, 0, 0), 2, Qt::SolidLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(m_quad, Qt::OddEvenFill);
        painter.resetTransform();
    }
}

void QVideoShowWidget::resizeEvent(QResizeEvent *event)
{
    m_viewRect = rect();
    QWidget::resizeEvent(event);
    // A fit is for the view's size: when the window settles after the first picture (a window
    // manager maximising it late) or changes size, the picture fits again. A zoom, turn or pan
    // the teacher chose stays as it is.
    if (m_laidOut && m_fitStands && size() != m_fitSize) {
        FitToWindow();
        if (m_zoomTip->isVisible()) // the first picture's tip still shows: it tells the new zoom
            ShowZoomTip();
    }
}

void QVideoShowWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    PublishShownSize();
}

void QVideoShowWidget::hideEvent(QHideEvent *event)
{
    // A hidden view hears no release.
    if (m_pressed)
        EndPress();
    QWidget::hideEvent(event);
    PublishShownSize();
}

void QVideoShowWidget::PublishShownSize()
{
    if (!m_device)
        return;
    // Along the camera's own axes, as the picture is scaled before the view turns it. A frozen
    // picture stays and may be zoomed into later: it must be a whole frame.
    const bool live = isVisible() && (!m_host || (m_host->CurViewType() == ViewType::Video && !m_host->IsPaused()));
    QSize shown;
    if (live && !m_imageRect.isEmpty()) {
        const qreal ratio = devicePixelRatioF();
        shown = QSize(int(std::ceil(m_imageRect.width() * ratio)), int(std::ceil(m_imageRect.height() * ratio)));
    }
    if (shown == m_shownSize)
        return;
    m_shownSize = shown;
    m_device->SetShownSize(shown);
}

QPoint QVideoShowWidget::Inverse(QPointF p) const
{
    return Trunc(MapPointInverse(p, m_viewMatrix));
}

void QVideoShowWidget::SetMode(ViewMode mode)
{
    m_mode = mode;
    m_selShown = (mode == ViewMode::Select);
    if (m_markLayer)
        m_markLayer->SetInputVisible(mode == ViewMode::Draw);
    RefreshCaptureRegion();
}

void QVideoShowWidget::SetSelectRect(QPoint topLeft, QPoint bottomRight)
{
    m_selRect = QRect(topLeft, bottomRight);
    const int l = m_selRect.left(), t = m_selRect.top(), r = m_selRect.right(), b = m_selRect.bottom();
    const int w = m_selRect.width(), h = m_selRect.height();
    if (w > 6 && h > 6) {
        m_handles[4] = QRect(l - 4, t - 4, 9, 9);
        m_handles[5] = QRect(r - 4, t - 4, 9, 9);
        m_handles[6] = QRect(l - 4, b - 4, 9, 9);
        m_handles[7] = QRect(r - 4, b - 4, 9, 9);
        m_handles[0] = QRect(l + 3, t, w - 6, 3);
        m_handles[3] = QRect(l + 3, b - 3, w - 6, 3);
        m_handles[1] = QRect(l, t + 3, 3, h - 6);
        m_handles[2] = QRect(r - 3, t + 3, 3, h - 6);
    } else {
        m_handles.fill(QRect());
    }
    RefreshCaptureRegion();
}

void QVideoShowWidget::ClearSelection()
{
    m_selShown = false;
    SetSelectRect(QPoint(0, 0), QPoint(0, 0));
    update();
}

QRect QVideoShowWidget::GetSelectRect() const
{
    // Before the first frame there is no picture to map onto (the scale would divide by zero).
    if (m_image.isNull() || m_imageRect.isEmpty())
        return QRect();
    const QRectF r = MapRectToImage(m_imageRect, m_frameSize, QRectF(m_selRect));
    // A selection drawn past the picture's edge takes what of the picture lies inside it.
    return QRect(int(r.left()), int(r.top()), int(r.width()), int(r.height())) & QRect(QPoint(0, 0), m_frameSize);
}

CaptureRegion QVideoShowWidget::GetCaptureRegion() const
{
    if (!CheckGuiThread("QVideoShowWidget::GetCaptureRegion"))
        return {};
    return m_region;
}

void QVideoShowWidget::RefreshCaptureRegion()
{
    const CaptureRegion region{m_mode, GetSelectRect()};
    if (region == m_region)
        return;
    m_region = region;
    emit CaptureRegionChanged(region);
}

void QVideoShowWidget::SetCursorShape(Qt::CursorShape shape)
{
    if (m_host)
        m_host->SetMainCursor(shape);
    else
        setCursor(shape);
}

void QVideoShowWidget::UpdateHoverHandle(QPoint p, int angle)
{
    const int l = std::min(m_selRect.left(), m_selRect.right()), r = std::max(m_selRect.left(), m_selRect.right());
    const int t = std::min(m_selRect.top(), m_selRect.bottom()), b = std::max(m_selRect.top(), m_selRect.bottom());
    SetSelectRect(QPoint(l, t), QPoint(r, b)); // the zones follow the normalised corners
    if (m_selRect.width() < 6 || m_selRect.height() < 6) {
        m_handle = 0;
        SetCursorShape(Qt::ArrowCursor);
        return;
    }
    const bool turned = (angle == 90 || angle == -90);
    const Qt::CursorShape fdiag = turned ? Qt::SizeBDiagCursor : Qt::SizeFDiagCursor;
    const Qt::CursorShape bdiag = turned ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    const Qt::CursorShape hor = turned ? Qt::SizeVerCursor : Qt::SizeHorCursor;
    const Qt::CursorShape ver = turned ? Qt::SizeHorCursor : Qt::SizeVerCursor;
    struct Zone { int index; int handle; Qt::CursorShape cursor; };
    for (const Zone &z : {Zone{4, 6, fdiag}, Zone{5, 8, bdiag}, Zone{7, 9, fdiag}, Zone{6, 7, bdiag}}) {
        if (m_handles[z.index].contains(p)) {
            m_handle = z.handle;
            return SetCursorShape(z.cursor);
        }
    }
    if (!m_selRect.contains(p)) {
        m_handle = 0;
        return SetCursorShape(Qt::ArrowCursor);
    }
    for (const Zone &z : {Zone{1, 4, hor}, Zone{2, 5, hor}, Zone{0, 2, ver}, Zone{3, 3, ver}}) {
        if (m_handles[z.index].contains(p)) {
            m_handle = z.handle;
            return SetCursorShape(z.cursor);
        }
    }
    m_handle = 1;
    SetCursorShape(Qt::SizeAllCursor);
}

namespace {

int Limit(int v, int lo, int hi)
{
    if (v < lo)
        return lo;
    return v > hi ? hi : v;
}

} // namespace

void QVideoShowWidget::DragSelectRect(QRect bounds, QPoint from, QPoint to)
{
    const int dx = to.x() - from.x(), dy = to.y() - from.y();
    QRect sel = m_selRect;
    const auto top = [&] { sel.setTop(Limit(m_selRect.top() + dy, bounds.top(), m_selRect.bottom())); };
    const auto bottom = [&] {
        sel.setBottom(Limit(m_selRect.bottom() + dy, m_selRect.top(), bounds.bottom()));
    };
    const auto left = [&] {
        sel.setLeft(Limit(m_selRect.left() + dx, bounds.left(), m_selRect.right() - 3));
    };
    const auto right = [&] {
        sel.setRight(Limit(m_selRect.right() + dx, m_selRect.left(), bounds.right()));
    };
    switch (m_handle) {
    case 0: sel.setBottomRight(to); break;
    case 1:
        sel.moveTo(Limit(m_selRect.left() + dx, bounds.left(), bounds.right() - m_selRect.width()),
                   Limit(m_selRect.top() + dy, bounds.top(), bounds.bottom() - m_selRect.height()));
        break;
    case 2: top(); break;
    case 3: bottom(); break;
    case 4: left(); break;
    case 5: right(); break;
    case 6: left(); top(); break;
    case 7: left(); bottom(); break;
    case 8: right(); top(); break;
    case 9: right(); bottom(); break;
    default: break;
    }
    SetSelectRect(sel.topLeft(), sel.bottomRight());
    update();
}

bool QVideoShowWidget::PortraitCamera() const
{
    if (m_device)
        return m_device->IsPortraitModel();
    return m_paneHost && m_paneHost->IsPortraitCamera();
}

std::optional<ViewType> QVideoShowWidget::HostViewType() const
{
    if (m_host)
        return m_host->CurViewType();
    if (m_paneHost)
        return m_paneHost->CurViewType();
    return std::nullopt;
}

void QVideoShowWidget::HoldFrames(bool hold)
{
    if (m_device)
        m_device->SetFrameProcessing(!hold);
    else if (IFrameSwitch *frames = m_paneHost ? m_paneHost->FrameSwitch() : nullptr)
        frames->SetFrameProcessingOn(!hold);
}

void QVideoShowWidget::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_markHost)
        m_markHost->KeepToolbarsOnTop(pos);
    const QRegion region(m_viewMatrix.map(QPolygon(m_imageRect)), Qt::OddEvenFill);
    if (!region.contains(pos)) {
        event->ignore(); // a comparison pane makes itself current on it
        return;
    }
    m_pressed = true;
    m_pressEnd->Arm();
    m_lastPos = m_pressPos = pos;
    if (m_markHost)
        m_markHost->HidePalettePopups();
    if (m_paneHost)
        m_paneHost->HideVideoPagePopups();
    emit PressedInImage();
    if (m_mode == ViewMode::Move) {
        if (m_holdFrames && !m_framesHeld) {
            m_framesHeld = true;
            HoldFrames(true);
        }
    } else if (m_mode == ViewMode::Select && m_handle == 0) {
        const QPoint p = Inverse(pos);
        m_selRect = QRect(p, p);
    }
    QWidget::mousePressEvent(event);
}

void QVideoShowWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    // No button held: the press ended where this view did not hear it (over another program).
    if (m_pressed && event->buttons() == Qt::NoButton)
        EndPress();
    if (!m_pressed) {
        if (m_mode == ViewMode::Select)
            UpdateHoverHandle(Inverse(pos), m_angle);
    } else if (m_mode == ViewMode::Move) {
        const QPointF a = MapPointInverse(pos, m_viewMatrix);
        const QPointF b = MapPointInverse(QPointF(m_lastPos), m_viewMatrix);
        MoveImage(Trunc(a - b));
        if (m_markLayer)
            m_markLayer->MoveMarks(pos.toPoint() - m_lastPos);
        m_lastPos = pos.toPoint();
    } else if (m_mode == ViewMode::Select) {
        {
            DragSelectRect(m_imageRect, Inverse(QPointF(m_lastPos)), Inverse(pos));
        }
        m_lastPos = pos.toPoint();
        if (m_selRect.width() > 0 && m_selRect.height() > 0)
            m_selShown = true;
    }
    QWidget::mouseMoveEvent(event);
}

void QVideoShowWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressed && m_mode == ViewMode::Move) {
        const QPointF a = MapPointInverse(event->position(), m_viewMatrix);
        const QPointF b = MapPointInverse(QPointF(m_lastPos), m_viewMatrix);
        MoveImage(Trunc(a - b));
        // The marks move with the picture by what is left since the last move.
        const QPoint rest = event->position().toPoint() - m_lastPos;
        if (m_markLayer && !rest.isNull())
            m_markLayer->MoveMarks(rest);
        m_lastPos = event->position().toPoint();
    }
    EndPress();
    QWidget::mouseReleaseEvent(event);
}

void QVideoShowWidget::EndPress()
{
    m_pressed = false;
    m_pressEnd->Disarm();
    if (m_framesHeld) {
        m_framesHeld = false;
        HoldFrames(false);
    }
}

void QVideoShowWidget::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    const QPoint pos = event->position().toPoint();
    if (m_isPane) {
        emit WheelMedieaZoom(delta, pos);
        return;
    }
    WheelZoom(delta, pos);
}

void QVideoShowWidget::WheelZoom(int delta, QPoint pos)
{
    if (!m_imageRect.contains(pos))
        return;
    if ((m_zoom >= 600 && delta > 0) || (m_zoom < 10 && delta < 0))
        return;
    SetZoomStep(delta > 0 ? m_zoomStep + 1 : m_zoomStep - 1);
    update();
}

void QVideoShowWidget::ShowZoomTip()
{
    int shown = m_zoom;
    if (shown > 599)
        shown = 600;
    if (shown <= 10)
        shown = 10;
    m_zoomTip->setText(QString::asprintf(" %d%%", shown));
    m_zoomTip->Place();
    m_zoomTip->show();
    m_zoomTip->raise(); // over the annotation layers
    if (m_tipTimer->isActive())
        m_tipTimer->stop();
    m_tipTimer->start(m_tipInterval);
}
