// Frame processing of OvInterface.
#include "OvInterface.h"

#include "CamImageConvert.h"
#include "FrameSink.h"
#include "HostUse.h"
#include "ReducedFrame.h"
#include "ViewType.h"

#include <utility>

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

void OvInterface::ProcessShownFrame(CamImageHolder frame, QSize cameraSize, int n, const QString &modelId)
{
    if (!cameraSize.isValid())
        return; // a view could not lay it out
    const CamImage handle = frame.get();
    ProcessFrame(handle, std::move(frame), n, modelId, cameraSize);
}

bool OvInterface::ShowsDecodedPicture() const
{
    return !m_thresholdOn.load() && m_colorMode.load() == ColorMode::Color;
}

void OvInterface::ProcessShownPicture(QImage picture, QSize cameraSize, int n, const QString &modelId)
{
    if (picture.isNull() || !cameraSize.isValid())
        return;
    const bool whole = picture.size() == cameraSize;
    // One entry to the port for the flags and the dispatch: this runs for every frame.
    HostUse host(m_hostPort);
    FrameSink *sink = host.Sink();
    const bool libraryStep = !ShowsDecodedPicture() || (whole && NeedsWholeFrame())
                             || (sink
                                 && ((m_caps.pausedBackground && sink->noBackground() && sink->paused())
                                     || (m_caps.pageRotation && sink->m_CurViewType() == ViewType::Snap)));
    if (libraryStep) {
        CamImageHolder frame(QImageToCamImage(picture));
        const CamImage handle = frame.get();
        if (handle)
            ProcessFrame(handle, std::move(frame), n, modelId, whole ? QSize() : cameraSize);
        return;
    }
    if (!StartFrame(n) || !sink)
        return;
    ReducedFrame::Mark(picture, cameraSize);
    sink->DispatchVideoFrame(picture, modelId);
}

bool OvInterface::StartFrame(int n)
{
    ovWriteInfo(OV_LOG_LEVEL_DEBUG, "VideoFrame");
    if (n == 1)
        ovWriteStage("first frame");
    // A camera with picture controls focuses once its preview runs.
    if (n == 1 && m_controls)
        m_autoFocus.Request();
    return m_frameSwitch.load();
}

bool OvInterface::NeedsWholeFrame() const
{
    // A threshold and corner finding read pixels: at a smaller scale they find other ones.
    return m_snapshots.AnyWaiting() || m_recorder.IsPushingFrames() || m_autoScan.load() || m_cornerDetection.load()
           || m_thresholdOn.load() || m_colorMode.load() == ::ColorMode::Binary;
}

// owned: frame itself when the caller handed it over, else empty. reducedFrom: the camera's
// size of a frame decoded smaller, which is only shown; invalid for a whole frame.
void OvInterface::ProcessFrame(CamImage frame, CamImageHolder owned, int n, const QString &modelId, QSize reducedFrom)
{
    const bool whole = !reducedFrom.isValid();
    if (!StartFrame(n))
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
    HostUse host(m_hostPort);
    FrameSink *sink = host.Sink();
    if (whole) {
        m_snapshots.Serve(work.get());
        m_recorder.PushFrame(work.get());
    }
    if (whole && m_cornerDetection.load())
        DetectDocumentCorners(ovCloneImage(work.get()));

    if (sink) {
        if (m_caps.pausedBackground && sink->noBackground() && sink->paused())
            ovDelImageBkColor(work.get(), nullptr);
        if (m_caps.pageRotation && sink->m_CurViewType() == ViewType::Snap)
            ovRotateImage(work.get(), float(-sink->LiveCaptureValues().viewAngle), 1, nullptr, 0);
        // The shown picture is the work image's own rows, not a copy; it owns them from here.
        shown = CamImageAsQImage(work);
        if (!whole)
            ReducedFrame::Mark(shown, reducedFrom);
        if (!shown.isNull()) {
            sink->DispatchVideoFrame(shown, modelId);
            ovWriteInfo(OV_LOG_LEVEL_DEBUG, "SaveFrame22");
        }
    }
    if (whole && m_autoScan.load())
        RunAutoScan(frame, rows);
}

void OvInterface::RunAutoScan(CamImage frame, CamImage work)
{
    if (m_prevFrame && m_scanCounter.Feed(ovCompareImage(frame, m_prevFrame.get()))) {
        HostUse host(m_hostPort);
        if (host) {
            // Served here and now, so the capture is saved once.
            const FrameSink::CaptureValues v = host.PageCaptureValues();
            CaptureRequest request{host->NewSaveFileName(), v.rectSelect, v.selection, v.autoCrop, -int(v.viewAngle)};
            m_snapshots.Save(ovCloneImage(work), request);
        }
    }
    m_prevFrame.reset(ovCloneImage(frame));
}

void OvInterface::DetectDocumentCorners(CamImage cloneImage)
{
    CamImageHolder clone(cloneImage);
    if (!clone || !m_snapshots.CameraPresent() || IsDeviceRemoved())
        return;
    m_corners.Detect(clone.get());
}
