#pragma once

#include "AutoScanCounter.h"
#include "CameraCommands.h"
#include "CaptureOutcome.h"
#include "ColorMode.h"
#include "OcrSaveOutcome.h"
#include "CamImageHolder.h"
#include "DeviceLink.h"
#include "OvHost.h"
#include "QCamaraDevice.h"
#include "UsbCamera.h"
#include "UsbCameraControls.h"
#include "IRecordContext.h"
#include "RecordHandle.h"
#include "ov.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QReadWriteLock>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

// The device interface: the program's one way to its cameras. Lives on the GUI thread;
// the camera library's callbacks reach it through GetOvInterface.
class OvInterface : public QObject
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

    // The main window (or a test's fake) that frames and captures go to. Detaching
    // returns only when no callback still uses the host.
    void AttachHost(OvHost *host);
    void DetachHost();

    // Devices.
    int GetDeviceCount() const;
    int GetCurDevIndex() const { return m_mainListIndex; }
    int GetAssistDeviceCount() const;
    const QList<QCamaraDevice *> *GetDeviceList() const;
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
    int PausePreview();
    int ResumePreview();
    void ReopenDevice();
    void ChangeDevice(int n);
    // The device list entry of this camera's library index becomes this object.
    void TakeListPlace(QCamaraDevice *device);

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
    void UpdateRecordSize();
    QSize GetRecordSize() const { return m_recordSize; }

    // Camera commands; results arrive as sendWifiNameOrPass. Nothing without a command link.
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
    ::ColorMode GetColorMode() const { return m_colorMode.load(); }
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
    void ProcessFrame(CamImageHolder frame, int n, const QString &modelId);
    const DeviceLink::Capabilities &LinkCapabilities() const { return m_caps; }

    // Captures. Snapshots asked for between two frames wait in order, this many at most.
    // Without a picture a snapshot is refused at once (CaptureRefused).
    static constexpr int kPendingCaptureLimit = 16;
    void RequestCapture(const QString &path, bool crop, QRect rect, bool deskew, int angle);
    // The link's picture is gone: captures still waiting for a frame are dropped
    // (CaptureRefused), so none is served by the picture that comes back later.
    void DropWaitingCaptures();
    // The next frame written to path before the call returns.
    CaptureOutcome CaptureToFile(const QString &path, bool crop, QRect rect, bool deskew, int angle, int tag);
    void SetCornerDetection(bool on) { m_cornerDetection.store(on); }
    bool IsCornerDetectionOn() const { return m_cornerDetection.load(); }
    // The last frame's document corners, all four from one frame.
    std::array<QPoint, 4> GetDocumentCorners() const;

    // OCR.
    void RecognizeFile(const QString &outPath, const QString &imagePath, bool crop, QRect rect);
    void HandleOcrProgress(int type, int value);
    // Writes the last recognition to the output path.
    OcrSaveOutcome SaveOcrResult();
    int GetOcrDialogShown() const { return m_ocrDialogShown.load(); }
    void SetOcrDialogShown(int shown) { m_ocrDialogShown.store(shown); }
    QString GetOcrOutputPath() const;
    bool IsOcrRunning() const { return m_ocrRunning.load(); }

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
    bool HasModelPreset() const { return m_presetHeld; }
    std::array<int, 3> GetModelPreset() const { return {m_presetBrightness, m_presetContrast, m_presetSharpness}; }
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
    void ProcessAssistFrame(CamDevice device, CamImage frame);
    void OnDeviceButton(int button);

signals:
    void TypeChanged(int type);
    void SizeChanged(int sizeIndex);
    void DeviceChanged(int devId);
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
    void ScanFailed(const QString &path);
    // A snapshot found no picture to take: refused at once, or dropped when the picture went.
    void CaptureRefused();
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

private slots:
    // Runs on the GUI thread for a preview's first frame: schedules slot_autoFocus.
    void ScheduleAutoFocus();

private:
    void ProcessFrame(CamImage frame, CamImageHolder owned, int n, const QString &modelId);
    struct CaptureRequest {
        QString path;
        bool crop = false;
        QRect rect;
        bool deskew = false;
        int rotation = 0;
    };
    // A missing camera waiting to come back.
    struct MissingCamera {
        QString modelId;
        bool wasMain = false;
    };
    // Counts a callback's use of the host; the host stays attached while one is held.
    class HostUse;

    static void OcrProgressCallback(int type, int value, void *user);
    int OutputTypeForStart() const;
    int StartMainPreview(int sizeIndex, int outputType);
    void SetMainCamera(int listIndex);
    void RefreshMainCameraInfo();
    void InvalidateResolutionCount();
    int ListPosOfIndex(int libraryIndex) const;
    bool PropertyAccessRefused(int i) const;
    // An open camera with picture controls.
    bool HasControls() const { return m_controls && IsMainCameraOpen(); }
    // Crop, rotate and deskew of a capture; the clone stays valid.
    static void ShapeCapture(CamImage clone, const CaptureRequest &request, bool deskewOnly);
    // Whether a capture may be saved: USB needs its camera, another link has served the frame.
    bool CaptureCameraPresent() const { return !m_usb || m_usb->HasCamera(); }
    void SavePendingCapture(CamImage clone, const CaptureRequest &request);
    void DetectDocumentCorners(CamImage clone);
    void RecognizeFrame(CamImage clone);
    // With the recognition claimed (m_ocrRunning): sets the host's languages and starts the run
    // on image, which stays the caller's.
    void StartRecognition(CamImage image, bool crop, QRect rect);
    void RunAutoScan(CamImage frame, CamImage work);
    CaptureRequest CaptureValuesRequest();
    void StopAllPreviews();
    // Ends a running delayed capture's wait: the preview it belongs to is stopping.
    void WakeDelayedCapture(bool finally = false);

    // Threads: m_hostMutex and m_requestMutex come first on the frame route and are let go
    // before a frame is routed (docs/threads.md).
    // The host and its users.
    OvHost *m_host = nullptr;
    int m_hostUsers = 0;
    mutable std::mutex m_hostMutex;
    std::condition_variable m_hostIdle;

    // Requests from the GUI and library threads; their data is guarded by m_requestMutex
    // and published before the flag.
    mutable std::mutex m_requestMutex;
    // One synchronous capture at a time.
    std::mutex m_captureToFileMutex;
    std::condition_variable m_cloneReady;
    std::atomic<bool> m_pendingSnapshot{false};
    std::atomic<bool> m_cloneRequest{false};
    std::atomic<bool> m_frameOcrRequest{false};
    std::deque<CaptureRequest> m_pendingRequests; // in order, at most kPendingCaptureLimit
    CaptureRequest m_syncRequest;
    CamImageHolder m_syncClone;
    bool m_syncFilled = false;
    bool m_syncDropped = false; // the picture went while a synchronous capture waited
    bool m_ocrCrop = false;
    QRect m_ocrRect;
    QString m_ocrPath;
    std::atomic<bool> m_ocrRunning{false};
    std::atomic<int> m_ocrDialogShown{0};
    std::atomic<int> m_lastOcrPercent{0};

    // The delayed capture's wait ends early when the facade stops.
    std::mutex m_stopMutex;
    std::condition_variable m_stopWake;
    bool m_stopping = false;
    bool m_shutDown = false;
    unsigned m_stopGeneration = 0; // counts preview stops

    // Names of the main camera; read on library threads too.
    mutable std::mutex m_infoMutex;
    QString m_friendlyName;
    QString m_modelId;
    mutable std::mutex m_cornerMutex;
    // Held by the frame thread while it posts ScheduleAutoFocus and taken by that slot: Qt's
    // event queue is not built for the thread checker, this lock shows it the order.
    std::mutex m_autoFocusPostMutex;
    std::array<QPoint, 4> m_corners{};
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
    QList<QCamaraDevice *> m_devices;
    int m_prevCount = 5;
    QReadWriteLock m_lock;
    std::atomic<int> m_devRemoved{0};
    QList<MissingCamera> m_missing;
    int m_deviceCount = 0;
    bool m_presetHeld = false;
    int m_presetBrightness = 0;
    int m_presetContrast = 0;
    int m_presetSharpness = 0;

    std::unique_ptr<DeviceLink> m_link;
    DeviceLink::Capabilities m_caps;
    // The link's roles besides frames, each null when the link lacks it; fixed at construction,
    // so frame threads read them without a lock.
    UsbCamera *const m_usb = nullptr;
    UsbCameraControls *const m_controls = nullptr;
    CameraCommands *const m_commands = nullptr;
    QSize m_recordSize;
    // ---- recording of the main and assistant cameras (GUI thread) ----
public:
    // Camera, sizes, rates and settings come through this seam (not owned).
    void SetRecordContext(IRecordContext *context) { m_recordContext = context; }
    bool StartRecord(QString path);
    // Shows where the file went; false (recording kept for a retry) when the file was not finished.
    bool StopRecord();
    bool StartAssistRecord(QString path);
    bool StopAssistRecord();
    // Both recordings end and their files are finished, with no message.
    void FinishRecordings();
    int GetAudioDevCount() const;
    QString GetAudioDevName(int n) const;

private:
    // turns: quarter turns clockwise of the pictures; size is that of the turned pictures.
    bool PrepareAndStart(RecordHandle &record, const QString &path, CamDevice camera, QSize size, int fps,
                         int turns);
    // A link that pushes its frames: the processed frame goes to the main recording.
    void PushRecordFrame(CamImage image);
    // Ends the frame pushes; true when they were on.
    bool StopPushingFrames();
    // Polled while recording: a write failure ends the recording, says so and where.
    void CheckRecordWrite();
    void EndFailedRecord(int failure);

    IRecordContext *m_recordContext = nullptr;
    QString m_recordPath;
    // Frames are pushed while set; the frame thread writes under the mutex, so a stop
    // never finishes the file under a write.
    std::mutex m_pushMutex;
    std::atomic<bool> m_pushRecording{false};
    QTimer *m_recordWatch = nullptr; // child of this
    // Last, so they go first: destroying a recorder finishes its file.
    RecordHandle m_mainRecord;
    RecordHandle m_assistRecord;
};

// The one device interface; set by its constructor.
OvInterface *GetOvInterface();
