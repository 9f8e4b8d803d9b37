/*
 * Turns frames of the main camera into picture files by two routes. Filed requests wait in the
 * queue until the frame thread calls Serve, which gives each one its own clone to be shaped and
 * written by Save. CaptureToFile instead blocks its caller until ServeClone hands over a copy,
 * then shapes and writes that copy on the calling thread. A request with a nonzero tag is answered
 * through Captured, while an untagged one ends in Saved, Failed or Refused.
 */
#include "Snapshots.h"

#include "CamImageConvert.h"
#include "HostUse.h"
#include "OvHost.h"
#include "SaveRefusal.h"

#include <QFile>
#include <QReadWriteLock>

#include <chrono>
#include <memory>
#include <utility>

namespace {

constexpr auto kCaptureToFileBound = std::chrono::seconds(3);

QByteArray pathBytes(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace

Snapshots::Snapshots(FrameSource &source, UsbCamera *usb, const DeviceLink::Capabilities &caps, HostPort &host,
                     ScratchPicture &scratch, std::function<bool()> removed, std::function<bool()> fullSizeShown)
    : m_source(source)
    , m_usb(usb)
    , m_caps(caps)
    , m_host(host)
    , m_scratch(scratch)
    , m_removed(std::move(removed))
    , m_fullSizeShown(std::move(fullSizeShown))
{
}

void Snapshots::Request(const CaptureRequest &request)
{
    switch (m_queue.File(request, [this] { return m_source.IsLive() && !m_removed(); })) {
    case CaptureQueue::Filed::Queued:
        break;
    case CaptureQueue::Filed::NoPicture:
        ovWriteInfo(2, "no picture for a capture: %s not saved", pathBytes(request.path).constData());
        // A tagged request gets its answer through Captured even when it was never queued, so
        // whoever filed it is not left waiting for an outcome.
        if (request.tag != 0)
            Unserved(request);
        else
            emit Refused();
        break;
    case CaptureQueue::Filed::Full:
        ovWriteInfo(2, "capture queue full: %s not saved", pathBytes(request.path).constData());
        if (request.tag != 0)
            Unserved(request);
        break;
    }
}

void Snapshots::Unserved(const CaptureRequest &request)
{
    emit Captured(request.tag, int(CaptureOutcome::NoPicture));
}

void Snapshots::Drop()
{
    const std::deque<CaptureRequest> dropped = m_queue.DropWaiting();
    if (dropped.empty())
        return;
    ovWriteInfo(2, "the picture went: waiting captures dropped");
    // Tagged requests are answered one by one, but untagged ones share a single Refused: one
    // tagged and three untagged requests dropped together give one Captured and one Refused.
    bool snapshots = false;
    for (const CaptureRequest &request : dropped) {
        if (request.tag != 0)
            Unserved(request);
        else
            snapshots = true;
    }
    if (snapshots)
        emit Refused();
}

// The frame is cloned for each request because Save shapes its image in place; the next request
// and ServeClone must still find the frame unchanged.
void Snapshots::Serve(CamImage frame)
{
    // Every request filed before this frame is served by it, in order.
    for (const CaptureRequest &request : m_queue.TakeDue())
        Save(ovCloneImage(frame), request);
    m_queue.ServeClone(frame);
}

void Snapshots::Shape(CamImage clone, const CaptureRequest &request) const
{
    // With this capability a deskew request is deskewed and nothing else: its crop rectangle and
    // rotation are ignored.
    if (m_caps.deskewOnly && request.deskew) {
        ovDeskewImage(clone, 0, nullptr, nullptr);
        return;
    }
    // Both sides must be at least 16 pixels, otherwise the whole frame is kept: a 15x200 rectangle
    // is ignored, a 16x16 one is cut.
    if (request.crop && request.rect.width() > 15 && request.rect.height() > 15) {
        const int rect[4] = {request.rect.left(), request.rect.top(), request.rect.width(), request.rect.height()};
        if (ovCropImage(clone, rect, nullptr) != 0)
            ovWriteInfo(2, "capture crop %d,%d %dx%d outside the frame: whole frame kept", rect[0], rect[1], rect[2],
                        rect[3]);
    }
    // Rotation follows the crop, so the rectangle is in the coordinates of the unrotated frame.
    if (request.rotation != 0)
        ovRotateImage(clone, float(request.rotation), 1, nullptr, 0);
    if (request.deskew)
        ovDeskewImage(clone, 0, nullptr, nullptr);
}

void Snapshots::Save(CamImage cloneImage, const CaptureRequest &request)
{
    // Takes ownership at once, so every early return below releases the clone.
    CamImageHolder clone(cloneImage);
    if (!clone || !CameraPresent() || m_removed()) {
        if (request.tag != 0)
            Unserved(request);
        return;
    }
    if (request.path.isEmpty()) {
        ovWriteInfo(2, "capture without a file name not saved");
        if (request.tag != 0)
            emit Captured(request.tag, int(CaptureOutcome::NotSaved));
        return;
    }
    Shape(clone.get(), request);
    const QByteArray path = pathBytes(request.path);
    int r = -1;
    {
        HostUse host(m_host);
        // Declared after host, so the write lock is released before the use of the host ends. It
        // stays null when the host cannot be used, and the picture is saved all the same.
        std::unique_ptr<QWriteLocker> locker;
        if (host)
            locker = std::make_unique<QWriteLocker>(&host->captureLock());
        int w = 0, h = 0;
        if (m_usb && m_usb->ResizeResolution(&w, &h) && m_fullSizeShown())
            ovResizeImage(clone.get(), w, h, nullptr);
        // A command's picture (tagged) is a scratch file read back at once, not waited onto the
        // disk; a snapshot's name was chosen as free and replaces nothing.
        if (request.tag != 0) {
            r = ovSaveImage(clone.get(), path.constData(), OV_SAVE_SCRATCH);
        } else {
            QString taken;
            r = SaveNewCamImage(clone.get(), request.path, 0, &taken);
            // The save may settle on another name than the one asked for; the host is then told
            // both, so that it can follow the picture to its real file.
            if (r == 0 && taken != request.path && host)
                host->PictureTookName(request.path, taken);
        }
    }
    if (r != 0)
        ovWriteInfo(2, "capture not saved: %s (%s)", path.constData(), SaveResultText(r));
    else if (request.tag != 0)
        m_scratch.Keep(request.path, std::move(clone)); // before the caller hears of the file
    // Sent after the block above has ended, so receivers called directly do not run under the
    // capture lock. A result of -2 is the full disk; other nonzero results count as not saved.
    if (request.tag != 0)
        emit Captured(request.tag, int(r == 0 ? CaptureOutcome::Saved
                                       : r == -2 ? CaptureOutcome::DiskFull
                                                 : CaptureOutcome::NotSaved));
    else if (r == 0)
        emit Saved();
    else
        emit Failed(request.path, int(SaveRefusalOf(r)));
}

CaptureOutcome Snapshots::CaptureToFile(const CaptureRequest &request, int tag)
{
    const QByteArray path = pathBytes(request.path);
    // A stopped link has no frame to wait for.
    if (!m_source.IsLive() || m_removed())
        return CaptureOutcome::NoPicture;
    // Checked before the turn and the wait, so a request that could not be written does not block
    // the caller for up to three seconds.
    if (request.path.isEmpty()) {
        ovWriteInfo(2, "capture without a file name not made");
        return CaptureOutcome::NotSaved;
    }
    // Held until the function returns, so the turn covers the shaping and writing as well as the
    // wait for the frame.
    const auto turn = m_queue.SyncTurn();
    CamImageHolder clone;
    // A link that went while this capture waited its turn has no frame either.
    switch (m_queue.WaitForClone(kCaptureToFileBound, [this] { return m_source.IsLive(); }, &clone)) {
    case CaptureQueue::CloneWait::NotLive:
        return CaptureOutcome::NoPicture;
    case CaptureQueue::CloneWait::NoFrame:
        ovWriteInfo(2, "no frame for a capture: %s not saved", path.constData());
        return CaptureOutcome::NoPicture;
    case CaptureQueue::CloneWait::Served:
        break;
    }
    if (!clone)
        return CaptureOutcome::NoPicture;
    Shape(clone.get(), request);
    if (const int r = ovSaveImage(clone.get(), path.constData(), 0); r != 0) {
        ovWriteInfo(2, "capture not saved: %s (%s)", path.constData(), SaveResultText(r));
        return r == -2 ? CaptureOutcome::DiskFull : CaptureOutcome::NotSaved;
    }
    emit SavedNow(tag);
    return CaptureOutcome::Saved;
}
