/*
 * Joins a device link, the camera list, the recognizer, the recorder and the snapshots behind one
 * object. Library events enter through static callbacks, which find the object by a global
 * pointer; cameras arriving or leaving are queued before the list changes, while a button's
 * command goes to the host or out as a signal. Host and sink are reached through a HostUse, which
 * holds off their detaching. A change of camera or size stops the preview, switches or reopens the
 * device, then starts again.
 */
#include "OvInterface.h"

#include "CameraModels.h"
#include "HostUse.h"
#include "UsbDeviceLink.h"
#include "ovr.h"

#include <chrono>

namespace {
// Atomic: camera threads reach the interface through it.
std::atomic<OvInterface *> ovInterface{nullptr};

constexpr auto kDelayedCaptureWait = std::chrono::milliseconds(1000);
} // namespace

OvInterface::OvInterface(QObject *parent)
    : OvInterface(std::make_unique<UsbDeviceLink>(), parent)
{
}

// The link's roles are asked once and kept: a null m_usb, m_controls or m_commands means the
// camera lacks that role, and the methods below branch on it.
OvInterface::OvInterface(std::unique_ptr<DeviceLink> link, QObject *parent)
    : QObject(parent)
    , m_link(std::move(link))
    , m_caps(m_link->GetCapabilities())
    , m_usb(m_link->Usb())
    , m_controls(m_link->Controls())
    , m_commands(m_link->Commands())
{
    // Published before ovInitDevs, whose callback finds this object only through the pointer; an
    // event arriving earlier than the store would be dropped.
    ovInterface.store(this);
    // Direct: the recognizer reports on its own thread, and receivers choose how they hear it.
    connect(&m_recognizer, &Recognizer::Finished, this, &OvInterface::OnSaveOcrFished, Qt::DirectConnection);
    connect(&m_recognizer, &Recognizer::PercentChanged, this, &OvInterface::SetOcrValueTimer, Qt::DirectConnection);
    // Left to Qt's default connection type, unlike the direct ones: a signal raised on another
    // thread is queued to this object's thread.
    connect(&m_recorder, &Recorder::Ended, this, &OvInterface::RecordEnded);
    connect(&m_autoFocus, &AutoFocusDelay::Due, this, &OvInterface::slot_autoFocus);
    // Direct: snapshots are written on the frame thread, and receivers choose how they hear it.
    connect(&m_snapshots, &Snapshots::Saved, this, &OvInterface::ScanFinished, Qt::DirectConnection);
    connect(&m_snapshots, &Snapshots::Failed, this, &OvInterface::ScanFailed, Qt::DirectConnection);
    connect(&m_snapshots, &Snapshots::Refused, this, &OvInterface::CaptureRefused, Qt::DirectConnection);
    connect(&m_snapshots, &Snapshots::SavedNow, this, &OvInterface::ScanTempFinished, Qt::DirectConnection);
    connect(&m_snapshots, &Snapshots::Captured, this, &OvInterface::CaptureDone, Qt::DirectConnection);

    if (m_commands) {
        // The link reports on its command thread; receivers choose how they hear it.
        const CameraCommandReports *reports = &m_commands->Reports();
        connect(reports, &CameraCommandReports::sendWifiNameOrPass, this, &OvInterface::sendWifiNameOrPass,
                Qt::DirectConnection);
        connect(reports, &CameraCommandReports::ChangedResolut, this, &OvInterface::ChangedResolut,
                Qt::DirectConnection);
        connect(reports, &CameraCommandReports::GetResolutionCount, this, &OvInterface::GetResolutionCount,
                Qt::DirectConnection);
    }
    if (!m_usb) {
        // No devices, no buttons, no presets: frames and commands come from the link.
        ovInitDevs(nullptr, nullptr);
        ovrInitOcr();
        ovrInitBarcode();
        m_link->Attach(this);
        return;
    }
    // Connected before the library starts: a camera may leave (or arrive) while the list below
    // is made, and its event would otherwise be lost.
    connect(this, &OvInterface::DeleteDevDll, this, &OvInterface::HandDeteDev, Qt::QueuedConnection);
    // Queued also means that events raised during construction are handled later by the event
    // loop, when the list is complete; HandAddDev then skips a camera already in it.
    connect(this, &OvInterface::AddDevDevDll, this, &OvInterface::HandAddDev, Qt::QueuedConnection);
    ovInitDevs(&OvInterface::DeviceChangeCallback, nullptr);
    ovrInitOcr();
    ovrInitBarcode();

    m_cameras.Enumerate();
    if (const int main = m_cameras.FirstMain(); main >= 0) {
        SetMainCamera(main);
        const int subtype = m_cameras.At(main)->GetSubtype();
        // Subtype 3 leaves the output type open and starts out with 2; any other subtype is its
        // own type, so 1 stays 1.
        m_outputType.store(subtype == 3 ? 2 : subtype);
    }
    m_assistModelId = m_cameras.FirstAssistModelId(GetMainDevice());

    GetModelPid();
    LoadModelPreset();
    // Buttons come last because OnDeviceButton picks the command by the main camera's model id.
    ovInitCtrlPanel(&OvInterface::DeviceButtonCallback, this);
}

OvInterface::~OvInterface()
{
    Shutdown();
    OvInterface *self = this;
    // Cleared only if it still points here, so an interface created since keeps its place.
    ovInterface.compare_exchange_strong(self, nullptr);
}

void OvInterface::Shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    // The recordings are finished first, while their cameras still deliver; then the
    // previews (the delayed capture's wait ends at once), then the host, then the devices,
    // then the library; no callback runs after ovDeinitDevs.
    FinishRecordings();
    m_delayedCaptureStop.Stop(true);
    m_link->Close();
    ovrDeinitOcr();
    ovrDeinitBarcode();
    ovInitCtrlPanel(nullptr, nullptr);
    StopAllPreviews();
    DetachHost();
    if (m_usb)
        m_usb->SetDevice(0);
    m_cameras.Release();
    ovDeinitDevs();
    m_prevFrame.reset();
}

void OvInterface::StopAllPreviews()
{
    if (IsMainCameraOpen())
        m_link->StopPreview();
    m_cameras.StopPreviews();
}

void OvInterface::AttachHost(OvHost *host)
{
    m_hostPort.Attach(host);
}

void OvInterface::PrepareRecognizer()
{
    HostUse host(m_hostPort);
    if (host)
        ovrSetOcrLanguage(host->ocrLanguageMask());
}

void OvInterface::AttachFrameSink(FrameSink *sink)
{
    m_hostPort.AttachSink(sink);
}

void OvInterface::DetachHost()
{
    m_hostPort.Detach();
}

// Without a camera-library device the answers are those of a closed camera.
int OvInterface::GetDevState() const
{
    // The three getters share their codes: -3 while the device counts as removed, which wins over
    // the rest, -1 without a USB camera, else the camera's own answer.
    return IsDeviceRemoved() ? -3 : m_usb ? m_usb->GetState() : -1;
}

int OvInterface::GetSubtype() const
{
    return IsDeviceRemoved() ? -3 : m_usb ? m_usb->GetSubtype() : -1;
}

int OvInterface::GetFrameRate() const
{
    return IsDeviceRemoved() ? -3 : m_usb ? m_usb->GetFrameRate() : -1;
}

QString OvInterface::GetDevFriendlyName()
{
    if (IsDeviceRemoved())
        return {};
    return m_names.FriendlyName([this] { return m_usb ? m_usb->FriendlyName() : QString(); });
}

QString OvInterface::GetDevDisplayName() const
{
    if (IsDeviceRemoved() || !IsMainCameraOpen())
        return {};
    return m_usb->DisplayName();
}

void OvInterface::SetMainCamera(int listIndex)
{
    QCamaraDevice *d = m_cameras.At(listIndex);
    m_mainListIndex = listIndex;
    m_usb->SetDevice(d->GetHandle());
    RefreshMainCameraInfo();
}

void OvInterface::RefreshMainCameraInfo()
{
    m_names.Reset(m_usb->FriendlyName());
    m_portrait.store(false);
    InvalidateResolutionCount();
    GetModelPid();
    LoadModelPreset();
}

void OvInterface::InvalidateResolutionCount()
{
    m_countCached = false;
}

int OvInterface::OutputTypeForStart() const
{
    const int subtype = m_usb->GetSubtype();
    // With subtype 3 the chosen type counts; with subtype 1 the answer is 1 even if 2 was chosen.
    return subtype == 3 ? m_outputType.load() : subtype;
}

int OvInterface::StartMainPreview(int sizeIndex, int outputType)
{
    return m_link->StartPreview(sizeIndex, outputType);
}

int OvInterface::StartPreview()
{
    if (!m_usb)
        return m_link->StartPreview(0, 0);
    if (!m_usb->HasCamera())
        return -1;
    int type = OutputTypeForStart();
    // A 0585 starts with type 1 here, whatever OutputTypeForStart answered.
    if (UsbDeviceLink::PidOf(m_usb->DisplayName()) == QLatin1String("0585"))
        type = 1;
    return StartMainPreview(m_sizeIndex.load(), type);
}

int OvInterface::StartPreviewSize1(int sizeIndex)
{
    // The argument is the size the program shows and records, so the preview uses it.
    m_sizeIndex.store(sizeIndex);
    return StartPreview();
}

int OvInterface::StopPreview()
{
    if (m_usb && !m_usb->HasCamera())
        return -3;
    // A delayed capture still waiting is called off first, so it files no request once the preview
    // is stopping.
    m_delayedCaptureStop.Stop();
    return m_link->StopPreview();
}

int OvInterface::PausePreview()
{
    if (!IsMainCameraOpen())
        return -3;
    // Only state 2 is paused, and in ResumePreview only state 3 is resumed; any other state gives
    // -1.
    return m_usb->GetState() == 2 ? m_usb->PausePreview() : -1;
}

int OvInterface::ResumePreview()
{
    if (!IsMainCameraOpen())
        return -3;
    return m_usb->GetState() == 3 ? m_usb->ResumePreview() : -1;
}

void OvInterface::ReopenDevice()
{
    const CamDevice main = GetMainDevice();
    if (!main)
        return;
    const int index = ovGetDevIndex(main);
    if (index < 0)
        return; // gone: the removal takes care of it
    // m_usb drops the handle before its release, and Renew below puts the new one in the list,
    // whose entry would otherwise keep the released handle.
    m_usb->SetDevice(0);
    ovReleaseDevice(main);
    const CamDevice handle = ovCreateDevice(1, index);
    m_usb->SetDevice(handle);
    m_cameras.Renew(index, handle);
}

void OvInterface::ChangeDevice(int n)
{
    if (!IsMainCameraOpen() || n == m_mainListIndex || n < 0 || n >= m_cameras.Count())
        return;
    if (StopPreview() != 0)
        return; // the old camera still runs: stay with it
    SetMainCamera(n);
    StartPreview();
    SetAutoExposure(true);
    emit DeviceChanged(n);
}

void OvInterface::SetOutputType(int t)
{
    m_outputType.store(t);
    {
        // Scoped so the host is given back before receivers of the signal run: one that detached
        // the host would otherwise wait for this very use.
        HostUse host(m_hostPort);
        if (host)
            host->SetVideoOutPicField(t);
    }
    InvalidateResolutionCount();
    const int count = QueryResolutionCount();
    // The query moved the count from before the change to m_prevCount, so 8 sizes becoming 5 emits
    // 5, and 8 staying 8 emits nothing.
    if (count != m_prevCount)
        emit ChangeRusoluSpliteOnDraw(count);
}

int OvInterface::GetOutputType()
{
    // 0 counts as not chosen: this getter then settles on 2 and writes it to the window's field,
    // so later calls find 2.
    if (m_outputType.load() == 0) {
        m_outputType.store(2);
        HostUse host(m_hostPort);
        if (host)
            host->SetVideoOutPicField(2);
    }
    return m_outputType.load();
}

int OvInterface::QueryResolutionCount()
{
    if (m_commands)
        return m_commands->QueryResolutionCount();
    if (!IsMainCameraOpen())
        return 0;
    // Old and new count shift only on a fresh question: 8 then 5 leaves m_prevCount at 8, and
    // repeated calls return 5 without moving it.
    if (!m_countCached) {
        m_prevCount = m_resolutionCount;
        m_resolutionCount = m_usb->ResolutionCount(m_outputType.load());
        m_countCached = true;
    }
    return m_resolutionCount;
}

bool OvInterface::SetResolution(int index)
{
    if (m_commands)
        return m_commands->SetResolution(index);
    if (!IsMainCameraOpen() || index == m_sizeIndex.load())
        return false;
    const int type = OutputTypeForStart();
    const int previous = m_sizeIndex.load();
    m_delayedCaptureStop.Stop();
    m_link->StopPreview();
    ReopenDevice();
    if (StartMainPreview(index, type) != 0) {
        ovWriteInfo(2, "SetResolution: start at size %d failed, back to %d", index, previous);
        StartMainPreview(previous, type);
        return false;
    }
    // Stored only after a successful start, so a failure leaves the index and the window's field
    // at the previous size.
    m_sizeIndex.store(index);
    HostUse host(m_hostPort);
    if (host)
        host->SetVideoSizeField(index);
    return true;
}

void OvInterface::HandDeteDev(int idx)
{
    const int pos = m_cameras.PosOf(idx);
    if (pos < 0)
        return;
    // Out of the list and released before anyone is told: telling may run the event loop,
    // and with it the next removal of the same camera.
    const std::unique_ptr<QCamaraDevice> entry = m_cameras.Take(pos);
    const QString model = entry->GetModelId();
    // A zero handle is ruled out first: with no main camera open, an entry without a handle would
    // otherwise pass for it.
    const bool wasMain = entry->GetHandle() != 0 && entry->GetHandle() == GetMainDevice();
    HostUse host(m_hostPort);
    if (wasMain) {
        m_usb->SetDevice(0);
        InvalidateResolutionCount();
        m_mainListIndex = -1;
    } else {
        // The assistant window lets go of the entry before it is destroyed at the end of this
        // method.
        if (host && host->AssistCamera() == entry.get())
            host->SetAssistCamera(nullptr);
        // Entries after the removed one move up: with the main camera at 2, removing 0 makes it 1.
        if (m_mainListIndex > pos)
            --m_mainListIndex;
    }
    entry->ReleaseDevice();
    m_cameras.NoteMissing(model, wasMain);
    m_devRemoved.store(1);
    // The recording goes on with the last picture and takes the camera again when it returns.
    if (host)
        host->HandleDeleteDve(model, wasMain && m_recorder.IsMainRecording());
}

void OvInterface::HandAddDev(int idx)
{
    // The library also reports the cameras present at start: only a camera that has
    // gone missing is waited for.
    if (!m_cameras.AnyMissing() || m_cameras.PosOf(idx) >= 0)
        return;
    auto *entry = new QCamaraDevice(nullptr, ovCreateDevice(1, idx), idx);
    const QString model = entry->GetModelId();
    const std::optional<bool> wasMain = m_cameras.Returned(model);
    m_cameras.Append(entry);
    HostUse host(m_hostPort);
    // The entry was appended first because SetMainCamera takes a list index, here the last one;
    // with three cameras now listed that is 2. A main camera opened meanwhile is kept.
    if (wasMain && *wasMain && !IsMainCameraOpen()) {
        SetMainCamera(m_cameras.Count() - 1);
        QueryResolutionCount();
    } else if (wasMain && host && !host->AssistCamera() && model.compare(m_assistModelId, Qt::CaseInsensitive) == 0) {
        host->SetAssistCamera(entry);
    }
    m_devRemoved.store(0);
    if (host)
        host->HandleAddDev(model);
}

int OvInterface::PositionToRow(int position) const
{
    return m_commands ? m_commands->PositionToRow(position) : -1;
}

int OvInterface::GetResolutionPosition() const
{
    return m_commands ? m_commands->CurrentPosition() : -1;
}

QSize OvInterface::GetFirstFrameSize() const
{
    // 0 by 0 passes QSize::isValid, so a caller must test isEmpty to notice that there is no size.
    return m_commands ? m_commands->FirstFrameSize() : QSize(0, 0);
}

int OvInterface::GetCurrentFps() const
{
    if (m_commands)
        return m_commands->GetCurrentFps();
    return m_recorder.Context() ? m_recorder.Context()->MainFrameRate() : GetFrameRate();
}

void OvInterface::SetWifiName(const QString &name)
{
    if (m_commands)
        m_commands->SetWifiName(name);
}

void OvInterface::SetWifiPass(const QString &password)
{
    if (m_commands)
        m_commands->SetWifiPass(password);
}

void OvInterface::RequestReboot()
{
    if (m_commands)
        m_commands->RequestReboot();
}

void OvInterface::slot_autoFocus()
{
    SetAutoFocus(true);
}

void OvInterface::DeviceChangeCallback(int devClass, int index, int event)
{
    if (OvInterface *ov = GetOvInterface())
        ov->OnDeviceEvent(devClass, index, event);
}

void OvInterface::OnDeviceEvent(int devClass, int index, int event)
{
    if (devClass != 1)
        return;
    // Emitting only posts the work: both signals are connected queued to their handlers, so the
    // list is not changed inside the library's callback.
    if (event == 2)
        emit DeleteDevDll(index);
    else if (event == 1)
        emit AddDevDevDll(index); // HandAddDev decides on the GUI thread
}

void OvInterface::VideoFrameCallback(CamDevice device, CamImage frame, int n)
{
    OvInterface *ov = GetOvInterface();
    if (!ov)
        return;
    const QString modelId = n == 1 ? UsbDeviceLink::PidOf(UsbDeviceLink::DisplayNameOf(device)) : QString();
    ov->ProcessFrame(frame, n, modelId);
}

void OvInterface::DelayedCaptureCallback()
{
    OvInterface *ov = GetOvInterface();
    if (!ov)
        return;
    // The wait comes before the HostUse: held through it, the use would keep Detach waiting for up
    // to a second.
    if (ov->m_delayedCaptureStop.WaitUnlessStopped(kDelayedCaptureWait))
        return; // the preview is stopping: no capture
    HostUse host(ov->m_hostPort);
    if (!host)
        return;
    const FrameSink::CaptureValues v = host.PageCaptureValues();
    // The page was read after the wait, so crop and angle are those of that moment; int cuts
    // fractions, 89.9 becoming 89.
    ov->RequestCapture(host->NewSaveFileName(), v.rectSelect, v.selection, v.autoCrop, int(v.viewAngle));
}

void OvInterface::DeviceButtonCallback(int button)
{
    if (OvInterface *ov = GetOvInterface())
        ov->OnDeviceButton(button);
}

void OvInterface::OnDeviceButton(int button)
{
    const int command = CameraModels::ButtonCommand(m_names.ModelId(), button);
    if (command == CameraModels::kRecordButton)
        emit OnBtnRecord();
    // Stops both 0, no command, and the -1 already answered by the signal; button 3 on a 10A4 gets
    // past with 112.
    if (command <= 0)
        return;
    HostUse host(m_hostPort);
    if (host)
        host->PostBtClick(command);
}

void OvInterface::AssistFrameThunk(CamDevice device, CamImage frame, int)
{
    QCamaraDevice::AssistFrameCallback(device, frame);
}

OvInterface *GetOvInterface()
{
    // Null before the constructor's store and after the destructor, so callbacks test the answer.
    return ovInterface.load();
}
