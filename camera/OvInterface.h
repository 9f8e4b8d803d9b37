#pragma once

#include "AssistFrames.h"
#include "AutoFocusDelay.h"
#include "AutoScanCounter.h"
#include "CameraCommandReports.h"
#include "CameraCommands.h"
#include "CaptureOutcome.h"
#include "CameraList.h"
#include "CameraNames.h"
#include "Snapshots.h"
#include "DocumentCorners.h"
#include "ColorMode.h"
#include "OcrSaveOutcome.h"
#include "CamImageHolder.h"
#include "DeviceLink.h"
#include "FrameConsumer.h"
#include "FrameSink.h"
#include "HostPort.h"
#include "OvHost.h"
#include "QCamaraDevice.h"
#include "UsbCamera.h"
#include "UsbCameraControls.h"
#include "Recorder.h"
#include "PreviewStop.h"
#include "Recognizer.h"
#include "ov.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

// The device interface: the program's one way to its cameras. Lives on the GUI thread; its
// link hands it frames as their consumer, and the camera library's callbacks without a user
// pointer reach it through GetOvInterface.
class OvInterface : public QObject, public FrameConsumer
{
    Q_OBJECT
public:
    // Over the USB link.
    explicit OvInterface(QObject *parent = nullptr);
    // Over the program's own link; without USB devices none are enumerated.
    explicit OvInterface(std::unique_ptr<DeviceLink> link, QObject *parent = nullptr);
    ~OvInterface() override;
    // Finishes the recordings without a word and ends every camera-library thread and the
    // library itself; nothing reaches the library afterwards. The destructor does it too;
    // called early when the process ends without unwinding (the display went away).
    void Shutdown();

    // The main window (or a test's fake) that captures and device events go to, and the sink
    // of the frames (the window's router, once its routes are published). Detaching lets go
    // of both and returns only when no callback still uses either.
    void AttachHost(OvHost *host);
    // Loads the recognizer for the host's languages, so the first recognition need not wait.
    void PrepareRecognizer();
    void AttachFrameSink(FrameSink *sink);
    void DetachHost();

    // Devices.
    int GetDeviceCount() const { return m_cameras.Count(); }
    int GetCurDevIndex() const { return m_mainListIndex; }
    // Cameras of type 2 or 3 beside the main camera.
    int GetAssistDeviceCount() const { return m_cameras.AssistCount(GetMainDevice()); }
    // Whether d is the camera the main view shows.
    bool IsMainCamera(const QCamaraDevice *d) const { return d && d->GetHandle() != 0 && d->GetHandle() == GetMainDevice(); }
    const QList<QCamaraDevice *> *GetDeviceList() const { return m_cameras.List(); }
    CamDevice GetMainDevice() const { return m_usb ? m_usb->Device() : 0; }
    bool IsMainCameraOpen() const { return m_usb && m_usb->HasCamera(); }
    // The link drives camera-library devices: they are enumerated, and a size is set by
    // the time SetResolution returns (a command link reports it later).
    bool HasUsbCamera() const { return m_usb != nullptr; }
    bool IsDeviceRemoved() const { return m_devRemoved.load() != 0; }
    int GetDevState() const;
    int GetSubtype() const;
    int GetFrameRate() const;
    QString GetDevFriendlyName();
    QString GetDevDisplayName() const;

    // Preview.
    int StartPreview();
    int StartPreviewSize1(int sizeIndex);
    int StopPreview();
    // Whether a camera button's delayed capture waits out its second now (a stop ends it).
    bool IsDelayedCaptureWaiting() { return m_delayedCaptureStop.IsWaiting(); }
    int PausePreview();
    int ResumePreview();
    void ReopenDevice();
    void ChangeDevice(int n);
    // The device list entry of this camera's library index becomes this object.
    void TakeListPlace(QCamaraDevice *device) { m_cameras.TakePlace(device); }

    // Output type and frame sizes.
    void SetOutputType(int t);
    int GetOutputType();
    int QueryResolutionCount();
    QSize GetResolutionSize(int index);
    bool SetResolution(int index);
    int GetSizeIndex() const { return m_sizeIndex.load(); }
    // The size-table row of a position (-1 outside the list or without a size table).
    int PositionToRow(int position) const;
    // The camera's position in its own size list; -1 until known or without a size list.
    int GetResolutionPosition() const;
    // The first picture's size; 0x0 before it or without a command link.
    QSize GetFirstFrameSize() const;
    // The recording frame rate: the current position's, else the camera's.
    int GetCurrentFps() const;
    // The recording size: the current size as the live view turns it, fitted into 1920x1080.
    void UpdateRecordSize() { m_recorder.UpdateRecordSize(); }
    QSize GetRecordSize() const { return m_recorder.RecordSize(); }

    // Camera commands; results arrive as sendWifiNameOrPass, passed on from the link's own
    // reports. Nothing without a command link.
    void SetWifiName(const QString &name);
    void SetWifiPass(const QString &password);
    void RequestReboot();
    void SetSizeIndex(int index) { m_sizeIndex.store(index); }

    // Frame processing.
    bool IsFrameProcessingOn() const { return m_frameSwitch.load(); }
    void SetFrameProcessingOn(bool on) { m_frameSwitch.store(on); }
    void SetColorModeColor() { m_colorMode.store(::ColorMode::Color); }
    void SetColorModeInverse() { m_colorMode.store(::ColorMode::Inverse); }
    void SetColorModeGray() { m_colorMode.store(::ColorMode::Gray); }
    void SetColorModeBinary() { m_colorMode.store(::ColorMode::Binary); }
    void SetThresholdOn(bool on) { m_thresholdOn.store(on); }
    bool IsThresholdOn() const { return m_thresholdOn.load(); }
    void SetThreshold(int value) { m_threshold.store(value); }
    int GetThreshold() const { return m_threshold.load(); }
    void SetAutoScan(bool on) { m_autoScan.store(on); }
    // A new image of frame in the current colour mode; 0 on failure.
    CamImage ApplyColorMode(CamImage frame) const;
    // One frame of the main camera (the link's frame thread). modelId is the camera's
    // model id on a preview's first frame, else empty.
    void ProcessFrame(CamImage frame, int n, const QString &modelId);
    // A frame the link made and hands over: in colour mode without threshold it is shown as
    // it is, without a copy.
    void ProcessFrame(CamImageHolder frame, int n, const QString &modelId) override;
    // A frame decoded smaller than the camera's picture of cameraSize, only to be shown: no
    // snapshot, recognition, recording, auto scan or corner finding takes it; they wait for a
    // whole one. The shown picture carries cameraSize (ReducedFrame).
    void ProcessShownFrame(CamImageHolder frame, QSize cameraSize, int n, const QString &modelId) override;
    // A frame only shown, as decoded: straight to the views. When a step of the library is due
    // after all (another colour mode, a picture to clean or turn, a capture that waits for a
    // whole frame) it takes the library's way.
    void ProcessShownPicture(QImage picture, QSize cameraSize, int n, const QString &modelId) override;
    // Colour mode without threshold.
    bool ShowsDecodedPicture() const override;
    // Whether the next frame is wanted at the camera's size: a snapshot or a recognition waits
    // for it, a recording or the auto scan takes every frame, and thresholds and corner finding
    // depend on its pixels. Any thread.
    bool NeedsWholeFrame() const override;
    // The size the live view shows the picture at, for the link (GUI thread); invalid: whole.
    void SetShownSize(QSize size) { m_link->SetShownSize(size); }
    const DeviceLink::Capabilities &LinkCapabilities() const { return m_caps; }

    // Captures. Snapshots asked for between two frames wait in order, this many at most.
    // Without a picture a snapshot is refused at once (CaptureRefused).
    static constexpr int kPendingCaptureLimit = CaptureQueue::kLimit;
    void RequestCapture(const QString &path, bool crop, QRect rect, bool deskew, int angle)
    {
        m_snapshots.Request({path, crop, rect, deskew, -angle});
    }
    // The next frame written to path as RequestCapture's, reported by CaptureDone(tag, ...)
    // whatever becomes of it (tag not 0); nothing waits for it meanwhile. The picture written is
    // kept for the recognition that reads path next (ScratchPicture).
    void RequestCaptureFor(int tag, const QString &path, bool crop, QRect rect, bool deskew, int angle)
    {
        m_snapshots.Request({path, crop, rect, deskew, -angle, tag});
    }
    // The link's picture is gone: captures still waiting for a frame are dropped
    // (CaptureRefused), so none is served by the picture that comes back later.
    void DropWaitingCaptures() override { m_snapshots.Drop(); }
    // The next frame written to path before the call returns.
    CaptureOutcome CaptureToFile(const QString &path, bool crop, QRect rect, bool deskew, int angle, int tag)
    {
        return m_snapshots.CaptureToFile({path, crop, rect, deskew, -angle}, tag);
    }
    void SetCornerDetection(bool on) { m_cornerDetection.store(on); }
    bool IsCornerDetectionOn() const { return m_cornerDetection.load(); }
    // The last frame's document corners, all four from one frame.
    std::array<QPoint, 4> GetDocumentCorners() const { return m_corners.Get(); }

    // OCR.
    void RecognizeFile(const QString &outPath, const QString &imagePath, bool crop, QRect rect)
    {
        m_recognizer.Recognize(outPath, imagePath, crop, rect);
    }
    // The picture read while its document is being named; then named, or dropped when not.
    void RecognizeAhead(const QString &imagePath, bool crop, QRect rect)
    {
        m_recognizer.RecognizeAhead(imagePath, crop, rect);
    }
    void NameRecognition(const QString &outPath) { m_recognizer.Name(outPath); }
    void DropRecognition() { m_recognizer.Drop(); }
    void HandleOcrProgress(int type, int value) { m_recognizer.Progress(type, value); }
    // Writes the last recognition to the output path.
    OcrSaveOutcome SaveOcrResult() { return m_recognizer.SaveResult(); }
    int GetOcrDialogShown() const { return m_recognizer.DialogShown(); }
    void SetOcrDialogShown(int shown) { m_recognizer.SetDialogShown(shown); }
    QString GetOcrOutputPath() const { return m_recognizer.OutputPath(); }
    bool IsOcrRunning() const { return m_recognizer.IsRunning(); }

    // Models, presets and camera properties.
    QString GetModelPid();
    // The model id in a display name: the four characters after "&pid_", else those
    // from position 4; empty for a name of four characters or fewer.
    static QString ModelIdOf(const QString &displayName);
    bool IsPortraitModel() const { return m_portrait.load(); }
    QString GetAssistModelId() const { return m_assistModelId; }
    void LoadModelPreset();
    bool SelectModelPreset(int mode);
    void ApplyModelPreset();
    bool HasModelPreset() const { return m_preset.has_value(); }
    std::array<int, 3> GetModelPreset() const { return m_preset.value_or(std::array<int, 3>{}); }
    int GetVideoProperty(int i) const;
    int GetVideoPropertyMin(int i) const;
    int GetVideoPropertyMax(int i) const;
    void SetVideoProperty(int i, int value);
    void SetAutoExposure(bool on);
    bool IsExposureSupported() const;
    bool IsFocusSupported() const;
    void SetAutoFocus(bool on);
    int FocusOnce();

    // Library callbacks.
    static void DeviceChangeCallback(int devClass, int index, int event);
    static void VideoFrameCallback(CamDevice device, CamImage frame, int n);
    static void DelayedCaptureCallback();
    static void DeviceButtonCallback(int button);
    static void AssistFrameThunk(CamDevice device, CamImage frame, int n);
    void OnDeviceEvent(int devClass, int index, int event);
    void ProcessAssistFrame(CamDevice device, CamImage frame) { AssistFrames::Process(m_hostPort, device, frame); }
    void OnDeviceButton(int button);

signals:
    void TypeChanged(int type);
    void SizeChanged(int sizeIndex);
    void DeviceChanged(int devId);
    // The main camera's model id was learnt, on whichever thread asked for it first.
    void ModelKnown(const QString &modelId);
    void ScanFinished();
    void ChangedResolut();
    void OutPicFail();
    void wifiNoConnect();
    void GetResolutionCount(int ncount);
    void GetResolutionIndex(int idx);
    void sigSaveOCR();
    // `sent`: the name or password the finished command carried (empty for the others).
    void sendWifiNameOrPass(int type, const QString &sent);
    // A requested snapshot could not be written at path (emitted on the camera thread).
    // why: a SaveRefusal.
    void ScanFailed(const QString &path, int why);
    // A snapshot found no picture to take: refused at once, or dropped when the picture went.
    void CaptureRefused();
    // The end of a RequestCaptureFor (outcome a CaptureOutcome), emitted on the thread that
    // served or dropped it.
    void CaptureDone(int tag, int outcome);
    void ScanTempFinished(int nscanright);
    void OnSaveOcrFished(int ret);
    void SetOcrValueTimer(int flag, int ret);
    void OnBtnRecord();
    void ChangeRusoluSpliteOnDraw(int n);
    void DeleteDevDll(int idx);
    void AddDevDevDll(int idx);
    // The main recording ended by itself (its file could not be written); the user was told.
    void RecordEnded();

public slots:
    void HandDeteDev(int idx);
    void HandAddDev(int idx);
    void slot_autoFocus();

private:
    void ProcessFrame(CamImage frame, CamImageHolder owned, int n, const QString &modelId, QSize reducedFrom = {});
    // What every frame does first; false when frames are switched off.
    bool StartFrame(int n);
    int OutputTypeForStart() const;
    int StartMainPreview(int sizeIndex, int outputType);
    void SetMainCamera(int listIndex);
    void RefreshMainCameraInfo();
    void InvalidateResolutionCount();
    bool PropertyAccessRefused(int i) const;
    // An open camera with picture controls.
    bool HasControls() const { return m_controls && IsMainCameraOpen(); }
    void DetectDocumentCorners(CamImage clone);
    void RunAutoScan(CamImage frame, CamImage work);
    void StopAllPreviews();

    // Threads: the parts below keep their own locks (docs/threads.md).
    HostPort m_hostPort;

    // The picture a recognition's capture wrote, handed to the recognition that reads its file.
    ScratchPicture m_scratch;
    Recognizer m_recognizer{m_hostPort, m_scratch};
    // Ended early when a preview stops.
    PreviewStop m_delayedCaptureStop;
    bool m_shutDown = false;
    CameraNames m_names;
    DocumentCorners m_corners;
    // A preview's first frame: slot_autoFocus a while later.
    AutoFocusDelay m_autoFocus;
    std::atomic<bool> m_cornerDetection{false};
    std::atomic<bool> m_portrait{false};
    std::atomic<int> m_sizeIndex{0};
    // Automatic scanning (frame thread only, besides the switch).
    CamImageHolder m_prevFrame;
    std::atomic<bool> m_autoScan{false};
    AutoScanCounter m_scanCounter;
    std::atomic<int> m_outputType{2};
    QString m_assistModelId;
    std::atomic<bool> m_frameSwitch{true};
    std::atomic<::ColorMode> m_colorMode{::ColorMode::Color};
    int m_resolutionCount = 0;
    bool m_countCached = false;
    std::atomic<bool> m_thresholdOn{false};
    std::atomic<int> m_threshold{128};
    int m_mainListIndex = -1;
    CameraList m_cameras;
    int m_prevCount = 5;
    std::atomic<int> m_devRemoved{0};
    // Brightness, contrast and sharpness of the model's chosen preset.
    std::optional<std::array<int, 3>> m_preset;

    std::unique_ptr<DeviceLink> m_link;
    DeviceLink::Capabilities m_caps;
    // The link's roles besides frames, each null when the link lacks it; fixed at construction,
    // so frame threads read them without a lock.
    UsbCamera *const m_usb = nullptr;
    UsbCameraControls *const m_controls = nullptr;
    CameraCommands *const m_commands = nullptr;
    Snapshots m_snapshots{*m_link, m_usb, m_caps, m_hostPort, m_scratch, [this] { return IsDeviceRemoved(); },
                          [this] { return m_sizeIndex.load() == 0 && !m_portrait.load(); }};
    // Last, so it goes first: it finishes its files.
    Recorder m_recorder{m_commands, m_caps, m_hostPort};

    // ---- recording of the main and assistant cameras (GUI thread) ----
public:
    void SetRecordContext(IRecordContext *context) { m_recorder.SetContext(context); }
    bool StartRecord(const QString &path) { return m_recorder.Context() && m_recorder.StartRecord(path, GetCurrentFps()); }
    bool StopRecord() { return m_recorder.StopRecord(); }
    bool StartAssistRecord(const QString &path) { return m_recorder.StartAssistRecord(path); }
    bool StopAssistRecord() { return m_recorder.StopAssistRecord(); }
    void FinishRecordings() { m_recorder.FinishRecordings(); }
    int GetAudioDevCount() const { return Recorder::GetAudioDevCount(); }
    QString GetAudioDevName(int n) const { return Recorder::GetAudioDevName(n); }
};

// The one device interface; set by its constructor.
OvInterface *GetOvInterface();
