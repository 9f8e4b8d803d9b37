// Frame processing, captures and recognition requests of OvInterface.
#include "OvInterface.h"

#include "CamImageConvert.h"
#include "HostUse.h"
#include "UsbDeviceLink.h"
#include "ViewType.h"
#include "ovr.h"

#include <QFile>
#include <QTimer>

#include <chrono>
#include <utility>

namespace {

constexpr auto kCaptureToFileBound = std::chrono::seconds(3);

QByteArray pathBytes(const QString &path)
{
    return QFile::encodeName(path);
}

constexpr int kAutoFocusDelayMs = 2000;

} // namespace

void OvInterface::ScheduleAutoFocus()
{
    {
        std::lock_guard lock(m_autoFocusPostMutex);
    }
    QTimer::singleShot(kAutoFocusDelayMs, this, &OvInterface::slot_autoFocus);
}

CamImage OvInterface::ApplyColorMode(CamImage frame) const
{
    CamImage out = 0;
    switch (m_colorMode.load()) {
    case ColorMode::Inverse:
        ovReverseImage(frame, &out);
        break;
    case ColorMode::Gray:
        ovCvtImageColor(frame, 6, &out);
        break;
    case ColorMode::Binary:
        if (ovCvtImageColor(frame, 6, &out) == 0 && ovAdaptiveThresholdImage(out, 0, nullptr) != 0) {
            ovReleaseImage(out);
            out = 0;
        }
        break;
    case ColorMode::Color:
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
    // A camera with picture controls focuses once its preview runs.
    if (n == 1 && m_controls) {
        // By name, so no functor object is shared with the GUI thread; the event is made
        // under the lock the slot takes before Qt frees it there.
        std::lock_guard lock(m_autoFocusPostMutex);
        QMetaObject::invokeMethod(this, "ScheduleAutoFocus", Qt::QueuedConnection);
    }
    if (!m_frameSwitch.load())
        return;

    const bool threshold = m_thresholdOn.load();
    // A frame handed over is the colour mode's picture itself; it stays readable for the auto
    // scan below as the work image's rows.
    CamImageHolder work(owned && !threshold && m_colorMode.load() == ColorMode::Color ? owned.release() : ApplyColorMode(frame));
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
    HostUse host(*this);
    if (m_pendingSnapshot.load()) {
        // Every request filed before this frame is served by it, in order.
        std::deque<CaptureRequest> due;
        {
            std::lock_guard lock(m_requestMutex);
            m_pendingSnapshot.store(false);
            due.swap(m_pendingRequests);
        }
        for (const CaptureRequest &request : due)
            SavePendingCapture(ovCloneImage(work.get()), request);
    }
    if (m_cloneRequest.load()) {
        std::lock_guard lock(m_requestMutex);
        if (m_cloneRequest.exchange(false)) {
            m_syncClone.reset(ovCloneImage(work.get()));
            m_syncFilled = true;
            m_cloneReady.notify_all();
        }
    }
    if (m_frameOcrRequest.exchange(false))
        RecognizeFrame(ovCloneImage(work.get()));
    if (m_pushRecording.load())
        PushRecordFrame(work.get());
    if (m_cornerDetection.load())
        DetectDocumentCorners(ovCloneImage(work.get()));

    if (host) {
        if (m_caps.pausedBackground && host->noBackground() && host->paused())
            ovDelImageBkColor(work.get(), nullptr);
        if (m_caps.pageRotation && host->m_CurViewType() == ViewType::Snap)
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
        HostUse host(*this);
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
    bool live = false;
    {
        // Checked under the lock DropWaitingCaptures takes, so no request slips past a loss.
        std::lock_guard lock(m_requestMutex);
        live = m_link->IsLive() && !IsDeviceRemoved();
        if (live && m_pendingRequests.size() < size_t(kPendingCaptureLimit)) {
            m_pendingRequests.push_back({path, crop, rect, deskew, -angle});
            m_pendingSnapshot.store(true);
            return;
        }
    }
    if (!live) {
        ovWriteInfo(2, "no picture for a capture: %s not saved", pathBytes(path).constData());
        emit CaptureRefused();
        return;
    }
    ovWriteInfo(2, "capture queue full: %s not saved", pathBytes(path).constData());
}

void OvInterface::DropWaitingCaptures()
{
    bool dropped = false;
    {
        std::lock_guard lock(m_requestMutex);
        dropped = !m_pendingRequests.empty();
        m_pendingRequests.clear();
        m_pendingSnapshot.store(false);
        if (m_cloneRequest.exchange(false)) {
            m_syncDropped = true;
            m_cloneReady.notify_all();
        }
    }
    if (dropped) {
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
        HostUse host(*this);
        std::unique_ptr<QWriteLocker> locker;
        if (host)
            locker = std::make_unique<QWriteLocker>(&host->captureLock());
        int w = 0, h = 0;
        if (m_usb && m_usb->ResizeResolution(&w, &h) && m_sizeIndex.load() == 0 && !m_portrait.load())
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
    std::lock_guard serial(m_captureToFileMutex);
    CamImageHolder clone;
    CaptureRequest request{path, crop, rect, deskew, -angle};
    {
        std::unique_lock lock(m_requestMutex);
        if (!m_link->IsLive())
            return CaptureOutcome::NoPicture; // went while this capture waited its turn
        m_syncClone.reset();
        m_syncFilled = false;
        m_syncDropped = false;
        m_cloneRequest.store(true);
        if (!m_cloneReady.wait_for(lock, kCaptureToFileBound, [this] { return m_syncFilled || m_syncDropped; })
            || !m_syncFilled) {
            m_cloneRequest.store(false); // withdrawn under the lock the frame thread serves it under
            ovWriteInfo(2, "no frame for a capture: %s not saved", pathBytes(path).constData());
            return CaptureOutcome::NoPicture;
        }
        m_syncFilled = false;
        clone.reset(m_syncClone.release());
    }
    if (!clone)
        return CaptureOutcome::NoPicture;
    int r = -1;
    {
        QReadLocker locker(&m_lock);
        ShapeCapture(clone.get(), request, m_caps.deskewOnly);
        r = ovSaveImage(clone.get(), pathBytes(path).constData(), 0);
    }
    if (r != 0) {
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
    int points[8] = {};
    ovDeskewImage(clone.get(), 0, points, nullptr);
    std::lock_guard lock(m_cornerMutex);
    for (int i = 0; i < 4; ++i)
        m_corners[i] = QPoint(points[2 * i], points[2 * i + 1]);
}

std::array<QPoint, 4> OvInterface::GetDocumentCorners() const
{
    std::lock_guard lock(m_cornerMutex);
    return m_corners;
}

void OvInterface::RecognizeFile(const QString &outPath, const QString &imagePath, bool crop, QRect rect)
{
    {
        std::lock_guard lock(m_requestMutex);
        m_ocrPath = outPath;
        m_ocrCrop = crop;
        m_ocrRect = rect;
    }
    if (imagePath.isEmpty()) {
        m_frameOcrRequest.store(true);
        return;
    }
    if (m_ocrRunning.exchange(true)) {
        ovWriteInfo(2, "recognition already running: %s not started", pathBytes(imagePath).constData());
        return;
    }
    CamImageHolder image(ovLoadImage(pathBytes(imagePath).constData(), 0));
    StartRecognition(image.get(), crop, rect);
}

void OvInterface::RecognizeFrame(CamImage cloneImage)
{
    CamImageHolder clone(cloneImage);
    if (m_ocrRunning.exchange(true)) {
        ovWriteInfo(2, "recognition already running: frame not recognised");
        return;
    }
    bool crop = false;
    QRect rect;
    {
        std::lock_guard lock(m_requestMutex);
        crop = m_ocrCrop;
        rect = m_ocrRect;
    }
    StartRecognition(clone.get(), crop, rect);
}

void OvInterface::StartRecognition(CamImage image, bool crop, QRect rect)
{
    int mask = 0;
    {
        HostUse host(*this);
        if (host)
            mask = host->ocrLanguageMask();
    }
    ovrSetOcrLanguage(mask);
    const int r[4] = {rect.x(), rect.y(), rect.width(), rect.height()};
    // The library copies the picture, so the caller (the frame thread too) goes on at once.
    if (ovrDiscernOcr(1, image, crop ? r : nullptr, &OvInterface::OcrProgressCallback, this) != 0) {
        // Nothing will report back: the run ends here as a failure.
        m_ocrRunning.store(false);
        emit OnSaveOcrFished(-1);
    }
}

void OvInterface::OcrProgressCallback(int type, int value, void *)
{
    if (OvInterface *ov = GetOvInterface())
        ov->HandleOcrProgress(type, value);
}

void OvInterface::HandleOcrProgress(int type, int value)
{
    if (type == 2) {
        if (m_lastOcrPercent.exchange(value) != value)
            emit SetOcrValueTimer(2, value);
    } else if (type == 1) {
        m_ocrRunning.store(false);
        emit OnSaveOcrFished(value);
    }
}

QString OvInterface::GetOcrOutputPath() const
{
    std::lock_guard lock(m_requestMutex);
    return m_ocrPath;
}

OcrSaveOutcome OvInterface::SaveOcrResult()
{
    const QString path = GetOcrOutputPath();
    if (path.isEmpty()) {
        ovWriteInfo(2, "recognised document without a file name not saved");
        return OcrSaveOutcome::NotWritten;
    }
    // The library logs the cause of a failure.
    switch (ovrSaveOcr(pathBytes(path).constData(), 0)) {
    case 0:
        return OcrSaveOutcome::Saved;
    case -2:
        return OcrSaveOutcome::DiskFull;
    case -3:
        return OcrSaveOutcome::NoText;
    default:
        return OcrSaveOutcome::NotWritten;
    }
}

void OvInterface::ProcessAssistFrame(CamDevice device, CamImage frame)
{
    const QString model = UsbDeviceLink::PidOf(UsbDeviceLink::DisplayNameOf(device));
    HostUse host(*this);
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
