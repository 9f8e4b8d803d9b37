// Frame processing, captures and recognition requests of OvInterface.
#include "OvInterface.h"

#include "CamImageConvert.h"
#include "HostUse.h"
#include "ViewTypes.h"
#include "ovr.h"

#include <QFile>
#include <QReadWriteLock>

#include <chrono>
#include <utility>

namespace {

constexpr auto kCaptureToFileBound = std::chrono::seconds(3);

QByteArray pathBytes(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace

CamImage OvInterface::ApplyColorMode(CamImage frame) const
{
    CamImage out = 0;
    switch (m_colorMode.load()) {
    case 1:
        ovReverseImage(frame, &out);
        break;
    case 2:
        ovCvtImageColor(frame, 6, &out);
        break;
    case 3:
        if (ovCvtImageColor(frame, 6, &out) == 0 && ovAdaptiveThresholdImage(out, 0, nullptr) != 0) {
            ovReleaseImage(out);
            out = 0;
        }
        break;
    default:
        out = ovCloneImage(frame);
        break;
    }
    return out;
}

void OvInterface::ProcessFrame(CamImage frame, int n, const QString &modelId)
{
    ProcessFrame(frame, CamImageHolder(), n, modelId);
}

void OvInterface::ProcessFrame(CamImageHolder frame, int n, const QString &modelId)
{
    const CamImage handle = frame.get();
    ProcessFrame(handle, std::move(frame), n, modelId);
}

// owned: frame itself when the caller handed it over, else empty.
void OvInterface::ProcessFrame(CamImage frame, CamImageHolder owned, int n, const QString &modelId)
{
    ovWriteInfo(OV_LOG_LEVEL_DEBUG, "VideoFrame");
    if (n == 1 && m_caps.autoFocus)
        m_autoFocus.Request();
    if (!m_frameSwitch.load())
        return;

    const bool threshold = m_thresholdOn.load();
    // A frame handed over is the colour mode's picture itself; it stays readable for the auto
    // scan below as the work image's rows.
    CamImageHolder work(owned && !threshold && m_colorMode.load() == 0 ? owned.release() : ApplyColorMode(frame));
    if (threshold) {
        CamImage grey = 0;
        ovCvtImageColor(frame, 6, &grey);
        work.reset(grey);
        ovThresholdImage(work.get(), m_threshold.load(), nullptr);
    }
    if (!work)
        return;

    // The work image's rows, alive until the end: held by `work` or, once shown, by `shown`,
    // which the auto scan below only reads.
    const CamImage rows = work.get();
    QImage shown;
    HostUse host(m_hostPort);
    // Every request filed before this frame is served by it, in order.
    for (const CaptureRequest &request : m_captures.TakeDue())
        SavePendingCapture(ovCloneImage(work.get()), request);
    m_captures.ServeClone(work.get());
    m_recognizer.ServeFrame(work.get());
    m_recorder.PushFrame(work.get());
    if (m_cornerDetection.load())
        DetectDocumentCorners(ovCloneImage(work.get()));

    if (host) {
        if (m_caps.pausedBackground && host->noBackground() && host->paused())
            ovDelImageBkColor(work.get(), nullptr);
        if (m_caps.pageRotation && host->m_CurViewType() == ViewTypes::Snap)
            ovRotateImage(work.get(), float(-host->LiveCaptureValues().viewAngle), 1, nullptr, 0);
        // The shown picture is the work image's own rows, not a copy; it owns them from here.
        shown = CamImageAsQImage(work);
        if (!shown.isNull()) {
            host->DispatchVideoFrame(shown, modelId);
            ovWriteInfo(OV_LOG_LEVEL_DEBUG, "SaveFrame22");
        }
    }
    if (m_autoScan.load())
        RunAutoScan(frame, rows);
}

void OvInterface::RunAutoScan(CamImage frame, CamImage work)
{
    if (m_prevFrame && m_scanCounter.Feed(ovCompareImage(frame, m_prevFrame.get()))) {
        HostUse host(m_hostPort);
        if (host) {
            // Served here and now, so the capture is saved once.
            const OvHost::CaptureValues v = host->LiveCaptureValues();
            CaptureRequest request{host->NewSaveFileName(), v.rectSelect, v.selection, v.autoCrop, -int(v.viewAngle)};
            SavePendingCapture(ovCloneImage(work), request);
        }
    }
    m_prevFrame.reset(ovCloneImage(frame));
}

void OvInterface::RequestCapture(const QString &path, bool crop, QRect rect, bool deskew, int angle)
{
    switch (m_captures.File({path, crop, rect, deskew, -angle}, [this] { return m_link->IsLive() && !IsDeviceRemoved(); })) {
    case CaptureQueue::Filed::Queued:
        break;
    case CaptureQueue::Filed::NoPicture:
        ovWriteInfo(2, "no picture for a capture: %s not saved", pathBytes(path).constData());
        emit CaptureRefused();
        break;
    case CaptureQueue::Filed::Full:
        ovWriteInfo(2, "capture queue full: %s not saved", pathBytes(path).constData());
        break;
    }
}

void OvInterface::DropWaitingCaptures()
{
    if (m_captures.DropWaiting()) {
        ovWriteInfo(2, "the picture went: waiting captures dropped");
        emit CaptureRefused();
    }
}

void OvInterface::ShapeCapture(CamImage clone, const CaptureRequest &request, bool deskewOnly)
{
    if (deskewOnly && request.deskew) {
        ovDeskewImage(clone, 0, nullptr, nullptr);
        return;
    }
    if (request.crop && request.rect.width() > 15 && request.rect.height() > 15) {
        const int rect[4] = {request.rect.left(), request.rect.top(), request.rect.width(), request.rect.height()};
        if (ovCropImage(clone, rect, nullptr) != 0)
            ovWriteInfo(2, "capture crop %d,%d %dx%d outside the frame: whole frame kept", rect[0], rect[1], rect[2],
                        rect[3]);
    }
    if (request.rotation != 0)
        ovRotateImage(clone, float(request.rotation), 1, nullptr, 0);
    if (request.deskew)
        ovDeskewImage(clone, 0, nullptr, nullptr);
}

void OvInterface::SavePendingCapture(CamImage cloneImage, const CaptureRequest &request)
{
    CamImageHolder clone(cloneImage);
    if (!clone || !CaptureCameraPresent() || IsDeviceRemoved())
        return;
    if (request.path.isEmpty()) {
        ovWriteInfo(2, "capture without a file name not saved");
        return;
    }
    ShapeCapture(clone.get(), request, m_caps.deskewOnly);
    const QByteArray path = pathBytes(request.path);
    int r = -1;
    {
        HostUse host(m_hostPort);
        std::unique_ptr<QWriteLocker> locker;
        if (host)
            locker = std::make_unique<QWriteLocker>(&host->captureLock());
        int w = 0, h = 0;
        if (m_link->ResizeResolution(&w, &h) && m_sizeIndex.load() == 0 && !m_portrait.load())
            ovResizeImage(clone.get(), w, h, nullptr);
        r = ovSaveImage(clone.get(), path.constData(), 0);
    }
    if (r == 0) {
        emit ScanFinished();
    } else {
        ovWriteInfo(2, "capture not saved: %s", path.constData());
        emit ScanFailed(request.path);
    }
}

CaptureOutcome OvInterface::CaptureToFile(const QString &path, bool crop, QRect rect, bool deskew, int angle, int tag)
{
    // A stopped link has no frame to wait for.
    if (!m_link->IsLive() || IsDeviceRemoved())
        return CaptureOutcome::NoPicture;
    if (path.isEmpty()) {
        ovWriteInfo(2, "capture without a file name not made");
        return CaptureOutcome::NotSaved;
    }
    const auto turn = m_captures.SyncTurn();
    CamImageHolder clone;
    // A link that went while this capture waited its turn has no frame either.
    switch (m_captures.WaitForClone(kCaptureToFileBound, [this] { return m_link->IsLive(); }, &clone)) {
    case CaptureQueue::CloneWait::NotLive:
        return CaptureOutcome::NoPicture;
    case CaptureQueue::CloneWait::NoFrame:
        ovWriteInfo(2, "no frame for a capture: %s not saved", pathBytes(path).constData());
        return CaptureOutcome::NoPicture;
    case CaptureQueue::CloneWait::Served:
        break;
    }
    if (!clone)
        return CaptureOutcome::NoPicture;
    ShapeCapture(clone.get(), {path, crop, rect, deskew, -angle}, m_caps.deskewOnly);
    if (ovSaveImage(clone.get(), pathBytes(path).constData(), 0) != 0) {
        ovWriteInfo(2, "capture not saved: %s", pathBytes(path).constData());
        return CaptureOutcome::NotSaved;
    }
    emit ScanTempFinished(tag);
    return CaptureOutcome::Saved;
}

void OvInterface::DetectDocumentCorners(CamImage cloneImage)
{
    CamImageHolder clone(cloneImage);
    if (!clone || !CaptureCameraPresent() || IsDeviceRemoved())
        return;
    m_corners.Detect(clone.get());
}

void OvInterface::OcrProgressCallback(int type, int value, void *)
{
    if (OvInterface *ov = GetOvInterface())
        ov->HandleOcrProgress(type, value);
}

void OvInterface::ProcessAssistFrame(CamDevice device, CamImage frame)
{
    const QString model = UsbDeviceLink::PidOf(UsbDeviceLink::DisplayNameOf(device));
    HostUse host(m_hostPort);
    if (!host)
        return;
    float angle = 0;
    QString path;
    if (host->AssistSnapshotRequest(model, &angle, &path)) {
        ovRotateImage(frame, angle, 1, nullptr, 0);
        if (!path.isEmpty() && ovSaveImage(frame, pathBytes(path).constData(), 0) == 0) {
            host->AssistSnapshotSaved();
        } else {
            // Every later frame would fail the same way: the user is told instead.
            ovWriteInfo(2, "assistant snapshot not saved: %s", pathBytes(path).constData());
            host->AssistSnapshotFailed();
        }
    }
    QImage image;
    if (CamImageToQImage(frame, image))
        host->DispatchDeviceFrame(image, model);
}
