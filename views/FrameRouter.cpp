/*
 * Camera threads enter through the two Dispatch functions. Video frames are routed by the shell's
 * view type, device frames by camera name with the assistant window as fallback. The Deliver
 * helpers take no lock and rely on the caller holding m_routeLock. Slots are held as plain
 * pointers, so they must be unpublished before they are destroyed. Work for the resolution label
 * is queued to the router's own thread.
 */
#include "FrameRouter.h"

#include "AssistSnapshotRequest.h"
#include "BuildTraits.h"
#include "FrameSlot.h"
#include "ReducedFrame.h"
#include "ResolutionStepper.h"
#include "ViewMode.h"
#include "ViewType.h"

#include <QMetaObject>

#include <mutex>
#include <shared_mutex>
#include <utility>

FrameRouter::FrameRouter(Shell shell, std::function<int()> cameraPosition, QObject *parent)
    : QObject(parent)
    , m_shell(shell)
    , m_cameraPosition(std::move(cameraPosition))
{
}

void FrameRouter::Publish(const Routes &routes)
{
    // Waits for routings in progress, so once this returns none of them still uses the old slots.
    std::unique_lock lock(m_routeLock);
    m_routes = routes;
}

void FrameRouter::PublishAssist(FrameSlot *frames, AssistSnapshotRequest *snapshot)
{
    std::unique_lock lock(m_routeLock);
    m_assist = frames;
    m_assistSnapshot = snapshot;
}

void FrameRouter::SetStepper(ResolutionStepper *stepper)
{
    m_stepper.store(stepper);
    // Makes the next live frame refresh the new stepper's label even if size and position are
    // unchanged.
    LabelNeedsRefresh();
}

void FrameRouter::PublishCaptureRegion(const CaptureRegion &region)
{
    std::lock_guard lock(m_regionLock);
    m_captureRegion = region;
}

CaptureRegion FrameRouter::LiveCaptureRegion() const
{
    // The lock keeps mode and selection together as one published pair.
    std::lock_guard lock(m_regionLock);
    return m_captureRegion;
}

FrameSink::CaptureValues FrameRouter::LiveCaptureValues() const
{
    CaptureValues values;
    values.autoCrop = m_shell.values.autoCrop.load();
    values.viewAngle = m_shell.values.viewAngle.Degrees();
    // Copied once, so that rectSelect and selection describe the same region.
    const CaptureRegion region = LiveCaptureRegion();
    values.rectSelect = region.mode == ViewMode::Select;
    values.selection = region.selection;
    return values;
}

void FrameRouter::DispatchVideoFrame(const QImage &image, const QString &)
{
    // A cheap early exit that spares the lock; the check that counts is the one below.
    if (!m_shell.pagesReady.load() || m_shell.exiting.load())
        return;
    std::shared_lock routes(m_routeLock);
    // Checked again under the lock: teardown clears them before it takes the lock.
    if (!m_shell.pagesReady.load() || m_shell.exiting.load())
        return;
    // A frame decoded at the live view's size is the live view's: the other pages show the
    // camera at their own sizes and wait for the whole frames that follow when it hides.
    const QSize cameraSize = ReducedFrame::CameraSize(image);
    // For example, a 960x540 image whose camera size is 3840x2160 is reduced. The live view takes
    // it, and the label is still given 3840x2160.
    const bool reduced = cameraSize != image.size();
    switch (m_shell.viewType.load()) {
    case ViewType::Video:
        if (m_routes.live) {
            m_routes.live->Offer(image);
            PostLabelRefresh(cameraSize);
        }
        break;
    case ViewType::Snap:
        if (!reduced && m_routes.snap && m_routes.snap->IsActive())
            m_routes.snap->Offer(image);
        break;
    case ViewType::Comparison:
        if (reduced)
            break;
        if (BuildTraits::current().bindComparisonPane)
            DeliverToBoundPane(image);
        else if (m_routes.live)
            DeliverMainFrame(image);
        break;
    default:
        break;
    }
}

void FrameRouter::OfferFrozenFrame()
{
    if (!m_shell.values.paused.load())
        return;
    std::shared_lock routes(m_routeLock);
    if (!m_routes.live)
        return;
    // Null until the live view has a frame to give.
    const QImage frozen = m_routes.live->Newest();
    if (frozen.isNull())
        return;
    if (BuildTraits::current().bindComparisonPane)
        DeliverToBoundPane(frozen);
    else
        DeliverMainFrame(frozen);
}

// The caller has checked m_routes.live. The walk ends at the first active pane bearing the
// camera's name, so only active panes before it are tested for the previous name.
void FrameRouter::DeliverMainFrame(const QImage &image)
{
    const QString devName = m_routes.live->Name();
    for (int i = 0; i < int(m_panes.size()); ++i) {
        FrameSlot *pane = m_panes[i];
        if (!pane->IsActive())
            continue;
        const QString name = pane->Name();
        if (name == devName) {
            pane->Offer(image);
            return;
        }
        if (m_routes.live->TakePrevName(name))
            emit PaneCameraStopped(i);
    }
}

bool FrameRouter::DeliverToBoundPane(const QImage &image)
{
    if (m_binding.bound.load()) {
        const int i = m_binding.index.load();
        // A bound pane gets the frame without being asked whether it is active; only the search
        // below asks.
        if (i >= 0 && i < int(m_panes.size())) {
            m_panes[i]->Offer(image);
            return true;
        }
        // The list shrank or was rebuilt under the binding: look again.
        m_binding.Clear();
    }
    for (int i = 0; i < int(m_panes.size()); ++i) {
        if (!m_panes[i]->IsActive())
            continue;
        // The pane that binds fits the picture afresh.
        m_panes[i]->Offer(image, true);
        // The index is stored before the flag, so another thread that sees bound set also finds
        // the index in place.
        m_binding.index = i;
        m_binding.bound = true;
        return true;
    }
    return false;
}

void FrameRouter::DispatchDeviceFrame(const QImage &image, const QString &devName)
{
    if (m_shell.exiting.load())
        return;
    std::shared_lock routes(m_routeLock);
    if (m_shell.exiting.load())
        return;
    // Panes come first: if one bears this name, the assistant window does not get the frame.
    // Before the pages are ready the assistant window is still served.
    if (m_shell.pagesReady.load() && DeliverDeviceFrame(image, devName))
        return;
    if (m_assist && m_assist->Name() == devName)
        m_assist->Offer(image);
}

bool FrameRouter::DeliverDeviceFrame(const QImage &image, const QString &devName)
{
    for (FrameSlot *pane : m_panes) {
        if (pane->Name() == devName) {
            pane->Offer(image);
            return true;
        }
    }
    return false;
}

void FrameRouter::PostLabelRefresh(QSize frameSize)
{
    if (!m_stepper.load())
        return;
    // The label follows the frame's size and the camera's place in its list: a frame that
    // changes neither asks the GUI thread for nothing.
    const int position = m_cameraPosition ? m_cameraPosition() : -1;
    // Width fills the top 16 bits, height the next 16 and position the low 32: 1920x1080 at
    // position 2 gives 0x0780043800000002. An unknown position of -1 becomes 0xffffffff.
    const quint64 key = quint64(quint16(frameSize.width())) << 48 | quint64(quint16(frameSize.height())) << 32
                        | quint32(position);
    // The key is exchanged first, so an unchanged frame stops there without marking a refresh as
    // pending.
    if (m_labelKey.exchange(key) == key || m_labelRefreshPending.exchange(true))
        return;
    // With this as context, the queued call is dropped if the router is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared first: a frame arriving during the refresh asks for the next one.
            m_labelRefreshPending = false;
            // Loaded again, since SetStepper may have changed or cleared it while the call was
            // queued.
            if (ResolutionStepper *stepper = m_stepper.load())
                stepper->UpdateResolutionLabel();
        },
        Qt::QueuedConnection);
}

bool FrameRouter::PendingAssistSnapshot(const QString &modelId, float *angle, QString *path)
{
    // Held through the call, so PublishAssist cannot withdraw the request while it is in use.
    std::shared_lock routes(m_routeLock);
    return m_assistSnapshot && m_assistSnapshot->Pending(modelId, angle, path);
}

void FrameRouter::AssistSnapshotSaved(const QString &taken)
{
    std::shared_lock routes(m_routeLock);
    // The request may have been withdrawn since the snapshot was asked for; the result is then
    // dropped.
    if (m_assistSnapshot)
        m_assistSnapshot->Saved(taken);
}

void FrameRouter::AssistSnapshotFailed()
{
    std::shared_lock routes(m_routeLock);
    if (m_assistSnapshot)
        m_assistSnapshot->Failed();
}
