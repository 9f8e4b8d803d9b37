#pragma once
// Snapshots of the main camera: asked for at any time and served by the next frame, or taken
// synchronously from a frame's own copy; shaped as asked and written.
// Threads: Request on the GUI thread or the delayed capture's library thread; Serve and Save
// on the frame thread; Drop on the thread whose link lost the picture; CaptureToFile on the
// GUI thread. The waiting requests and the copy are the queue's, under its lock
// (CaptureQueue); a snapshot's file is written under the host's capture lock.
#include "CaptureOutcome.h"
#include "CaptureQueue.h"
#include "DeviceLink.h"
#include "UsbCamera.h"
#include "HostPort.h"
#include "ScratchPicture.h"

#include <QObject>

#include <functional>

class Snapshots : public QObject
{
    Q_OBJECT
public:
    // usb: the link's camera-library device, null without one. removed: the main camera has
    // gone; fullSizeShown: a snapshot at the camera's largest size is scaled to the device's
    // still size (thread-safe both). scratch: where a tagged request's picture is kept beside its file.
    Snapshots(FrameSource &source, UsbCamera *usb, const DeviceLink::Capabilities &caps, HostPort &host,
              ScratchPicture &scratch, std::function<bool()> removed, std::function<bool()> fullSizeShown);

    // Without a picture a snapshot is refused at once (Refused).
    void Request(const CaptureRequest &request);
    // The link's picture is gone: snapshots still waiting for a frame are dropped (Refused),
    // so none is served by the picture that comes back later.
    void Drop();
    // A snapshot waits for the next frame.
    bool AnyWaiting() const { return m_queue.AnyWaiting(); }
    // Frame thread: the snapshots waiting for this frame are written, in order, and a
    // synchronous capture gets its copy.
    void Serve(CamImage frame);
    // Writes request's shape of clone, which it takes.
    void Save(CamImage clone, const CaptureRequest &request);
    // The next frame written to request's path before the call returns.
    CaptureOutcome CaptureToFile(const CaptureRequest &request, int tag);
    // Whether a frame may be used: USB needs its camera, another link has served the frame.
    bool CameraPresent() const { return !m_usb || m_usb->HasCamera(); }

signals:
    void Saved();
    // why: a SaveRefusal.
    void Failed(const QString &path, int why);
    void Refused();
    void SavedNow(int tag);
    // A tagged request's end (CaptureRequest::tag): outcome is a CaptureOutcome.
    void Captured(int tag, int outcome);

private:
    // A tagged request that no frame will serve.
    void Unserved(const CaptureRequest &request);

    // Crop, rotate and deskew of a capture; the clone stays valid.
    void Shape(CamImage clone, const CaptureRequest &request) const;

    FrameSource &m_source;
    UsbCamera *const m_usb;
    const DeviceLink::Capabilities &m_caps;
    HostPort &m_host;
    ScratchPicture &m_scratch;
    const std::function<bool()> m_removed;
    const std::function<bool()> m_fullSizeShown;
    CaptureQueue m_queue;
};
