#pragma once
// Where each camera frame goes: the device interface's frame sink. Camera threads call the
// Dispatch functions; the router reads a small route table that the GUI thread publishes (the
// live view's, the snapshot page's and the assistant window's frame slots, and the comparison
// panes' slots in list order) and the shell's page state, and offers the frame to one slot. It never touches a widget. The
// live view's capture region is published here too, and the router answers the page's values
// the device interface processes frames and captures with (the shell's, and that region).
// Threads: m_routeLock (RouteLock) is held shared for the whole of one routing and taken
// exclusively by the GUI thread to change the table, the pane list and the pane binding;
// a slot's own lock is taken under it. m_regionLock guards the capture region alone
// (docs/threads.md).
#include "CaptureRegion.h"
#include "FrameSink.h"
#include "FrameValues.h"
#include "PaneBinding.h"
#include "RouteLock.h"
#include "ViewType.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

class AssistSnapshotRequest;
class FrameSlot;
class ResolutionStepper;

class FrameRouter : public QObject, public FrameSink
{
    Q_OBJECT
public:
    // The shell's page state, written on the GUI thread and read here without a lock.
    struct Shell
    {
        const std::atomic<bool> &pagesReady;
        const std::atomic<bool> &exiting;
        const std::atomic<ViewType> &viewType;
        const FrameValues &values;
    };
    // The views the routes end in; null where there is none.
    struct Routes
    {
        FrameSlot *live = nullptr;
        FrameSlot *snap = nullptr;
    };

    // cameraPosition: the camera's place in its size list (-1 unknown), read with the frames
    // the resolution label follows; none: always unknown.
    explicit FrameRouter(Shell shell, std::function<int()> cameraPosition = {}, QObject *parent = nullptr);

    // ---- GUI thread ----
    void Publish(const Routes &routes);
    void PublishAssist(FrameSlot *frames, AssistSnapshotRequest *snapshot);
    // The comparison panes in list order; the caller holds Lock() exclusively.
    void SetPanes(std::vector<FrameSlot *> panes) { m_panes = std::move(panes); }
    // Held shared by the routers; exclusively by the GUI thread around every change of the
    // pane list, a pane's binding or the table.
    RouteLock &Lock() { return m_routeLock; }
    // The comparison pane the camera is bound to where panes bind by position.
    PaneBinding &Binding() { return m_binding; }
    // The Wi-Fi bottom bar's stepper, whose label follows the frames; null for none.
    void SetStepper(ResolutionStepper *stepper);
    // The next frame asks for a label refresh whatever its size (the stepper changed).
    void LabelNeedsRefresh() { m_labelKey.store(kNoLabelKey); }
    // The live view's capture region as it changes; an empty one when the view goes.
    void PublishCaptureRegion(const CaptureRegion &region);
    // A pane given the main camera while the picture is frozen: no frame comes until it runs
    // again, so the pane that shows the camera (or binds it) gets the frozen one at once.
    void OfferFrozenFrame();

    // ---- camera threads ----
    void DispatchVideoFrame(const QImage &image, const QString &modelId) override;
    void DispatchDeviceFrame(const QImage &image, const QString &devName) override;
    // The assistant window's pending snapshot of modelId: true with its angle and path.
    bool PendingAssistSnapshot(const QString &modelId, float *angle, QString *path) override;
    void AssistSnapshotSaved(const QString &taken) override;
    void AssistSnapshotFailed() override;
    CaptureValues LiveCaptureValues() const override;
    bool noBackground() const override { return m_shell.values.noBackground.load(); }
    bool paused() const override { return m_shell.values.paused.load(); }
    ViewType m_CurViewType() const override { return m_shell.viewType.load(); }
    // Any thread: what a snapshot of the live view takes.
    CaptureRegion LiveCaptureRegion() const;

signals:
    // Camera thread: pane i still showed the main camera's previous name (reported once).
    void PaneCameraStopped(int i);

private:
    void DeliverMainFrame(const QImage &image);
    bool DeliverToBoundPane(const QImage &image);
    bool DeliverDeviceFrame(const QImage &image, const QString &devName);
    // The bottom bar's resolution label follows live frames: one refresh pending at most.
    void PostLabelRefresh(QSize frameSize);

    Shell m_shell;
    const std::function<int()> m_cameraPosition;
    RouteLock m_routeLock;
    Routes m_routes;
    FrameSlot *m_assist = nullptr;
    AssistSnapshotRequest *m_assistSnapshot = nullptr;
    std::vector<FrameSlot *> m_panes;
    PaneBinding m_binding;
    std::atomic<ResolutionStepper *> m_stepper{nullptr};
    std::atomic<bool> m_labelRefreshPending{false};
    // What the label last followed: frame size and the camera's place in its list, packed.
    static constexpr quint64 kNoLabelKey = ~quint64(0);
    std::atomic<quint64> m_labelKey{kNoLabelKey};
    mutable std::mutex m_regionLock;
    CaptureRegion m_captureRegion;
};
