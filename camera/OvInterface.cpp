#include "OvInterface.h"

#include "HostUse.h"
#include "UsbDeviceLink.h"
#include "ovr.h"

#include <QTimer>

#include <chrono>

namespace {
// Atomic: camera threads reach the interface through it.
std::atomic<OvInterface *> ovInterface{nullptr};

// How long detaching waits for callbacks still using the host.
constexpr auto kDetachBound = std::chrono::seconds(10);
constexpr auto kDelayedCaptureWait = std::chrono::milliseconds(1000);
} // namespace

OvInterface::OvInterface(QObject *parent)
    : OvInterface(std::make_unique<UsbDeviceLink>(), parent)
{
}

OvInterface::OvInterface(std::unique_ptr<DeviceLink> link, QObject *parent)
    : QObject(parent)
    , m_link(std::move(link))
    , m_caps(m_link->GetCapabilities())
    , m_usb(m_link->Usb())
    , m_controls(m_link->Controls())
    , m_commands(m_link->Commands())
{
    ovInterface.store(this);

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
    connect(this, &OvInterface::AddDevDevDll, this, &OvInterface::HandAddDev, Qt::QueuedConnection);
    ovInitDevs(&OvInterface::DeviceChangeCallback, nullptr);
    ovrInitOcr();
    ovrInitBarcode();

    m_deviceCount = ovGetDevCount(1);
    for (int i = 0; i < m_deviceCount; ++i)
        m_devices.append(new QCamaraDevice(nullptr, ovCreateDevice(1, i), i));

    int main = -1;
    for (int i = 0; i < m_devices.size() && main < 0; ++i)
        if (m_devices[i]->GetType() == 1)
            main = i;
    for (QCamaraDevice *d : std::as_const(m_devices))
        if (d->GetType() == 2 || d->GetType() == 3) {
            m_assistModelId = d->GetModelId();
            break;
        }
    for (int i = 0; i < m_devices.size() && main < 0; ++i)
        if (m_devices[i]->GetType() == 2)
            main = i;
    if (main >= 0) {
        SetMainCamera(main);
        const int subtype = m_devices[main]->GetSubtype();
        m_outputType.store(subtype == 3 ? 2 : subtype);
    }

    GetModelPid();
    LoadModelPreset();
    ovInitCtrlPanel(&OvInterface::DeviceButtonCallback, this);
}

OvInterface::~OvInterface()
{
    Shutdown();
    OvInterface *self = this;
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
    WakeDelayedCapture(true);
    m_link->Close();
    ovrDeinitOcr();
    ovrDeinitBarcode();
    ovInitCtrlPanel(nullptr, nullptr);
    StopAllPreviews();
    DetachHost();
    if (m_usb)
        m_usb->SetDevice(0);
    for (QCamaraDevice *d : std::as_const(m_devices)) {
        d->ReleaseDevice();
        delete d;
    }
    m_devices.clear();
    ovDeinitDevs();
    m_prevFrame.reset();
    m_syncClone.reset();
}

void OvInterface::WakeDelayedCapture(bool finally)
{
    {
        std::lock_guard lock(m_stopMutex);
        ++m_stopGeneration;
        if (finally)
            m_stopping = true;
    }
    m_stopWake.notify_all();
}

void OvInterface::StopAllPreviews()
{
    if (IsMainCameraOpen())
        m_link->StopPreview();
    for (QCamaraDevice *d : std::as_const(m_devices))
        if (d->GetHandle() && d->GetState() != 0)
            d->StopPreview();
}

void OvInterface::AttachHost(OvHost *host)
{
    {
        std::lock_guard lock(m_hostMutex);
        m_host = host;
    }
    // The recognizer for the chosen languages loads now, so the first recognition need not wait.
    if (host)
        ovrSetOcrLanguage(host->ocrLanguageMask());
}

void OvInterface::DetachHost()
{
    std::unique_lock lock(m_hostMutex);
    m_host = nullptr;
    if (!m_hostIdle.wait_for(lock, kDetachBound, [this] { return m_hostUsers == 0; }))
        ovWriteInfo(2, "host detached while %d callbacks still used it", m_hostUsers);
}

int OvInterface::GetDeviceCount() const
{
    return int(m_devices.size());
}

int OvInterface::GetAssistDeviceCount() const
{
    return int(std::count_if(m_devices.begin(), m_devices.end(),
                             [](const QCamaraDevice *d) { return d->GetType() == 2 || d->GetType() == 3; }));
}

const QList<QCamaraDevice *> *OvInterface::GetDeviceList() const
{
    return m_devices.isEmpty() ? nullptr : &m_devices;
}

// Without a camera-library device the answers are those of a closed camera.
int OvInterface::GetDevState() const
{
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
    std::lock_guard lock(m_infoMutex);
    if (m_friendlyName.isEmpty() && m_usb)
        m_friendlyName = m_usb->FriendlyName();
    return m_friendlyName;
}

QString OvInterface::GetDevDisplayName() const
{
    if (IsDeviceRemoved() || !IsMainCameraOpen())
        return {};
    return m_usb->DisplayName();
}

int OvInterface::ListPosOfIndex(int libraryIndex) const
{
    for (int i = 0; i < m_devices.size(); ++i)
        if (m_devices[i]->GetIndex() == libraryIndex)
            return i;
    return -1;
}

void OvInterface::SetMainCamera(int listIndex)
{
    QCamaraDevice *d = m_devices[listIndex];
    m_mainListIndex = listIndex;
    m_usb->SetDevice(d->GetHandle());
    RefreshMainCameraInfo();
}

void OvInterface::RefreshMainCameraInfo()
{
    {
        std::lock_guard lock(m_infoMutex);
        m_friendlyName = m_usb->FriendlyName();
        m_modelId.clear();
    }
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
    WakeDelayedCapture();
    return m_link->StopPreview();
}

int OvInterface::PausePreview()
{
    if (!IsMainCameraOpen())
        return -3;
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
    m_usb->SetDevice(0);
    ovReleaseDevice(main);
    const CamDevice handle = ovCreateDevice(1, index);
    m_usb->SetDevice(handle);
    const int pos = ListPosOfIndex(index);
    if (pos >= 0) {
        QCamaraDevice *old = m_devices[pos];
        old->ClearHandle();
        m_devices[pos] = new QCamaraDevice(nullptr, handle, index);
        delete old;
    }
}

void OvInterface::TakeListPlace(QCamaraDevice *device)
{
    const int pos = ListPosOfIndex(device->GetIndex());
    if (pos < 0 || m_devices[pos] == device)
        return;
    QCamaraDevice *old = m_devices[pos];
    old->ClearHandle();
    m_devices[pos] = device;
    if (old->parent() == nullptr)
        old->deleteLater();
}

void OvInterface::ChangeDevice(int n)
{
    if (!IsMainCameraOpen() || n == m_mainListIndex || n < 0 || n >= m_devices.size())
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
        HostUse host(*this);
        if (host)
            host->SetVideoOutPicField(t);
    }
    InvalidateResolutionCount();
    const int count = QueryResolutionCount();
    if (count != m_prevCount)
        emit ChangeRusoluSpliteOnDraw(count);
}

int OvInterface::GetOutputType()
{
    if (m_outputType.load() == 0) {
        m_outputType.store(2);
        HostUse host(*this);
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
    WakeDelayedCapture();
    m_link->StopPreview();
    ReopenDevice();
    if (StartMainPreview(index, type) != 0) {
        ovWriteInfo(2, "SetResolution: start at size %d failed, back to %d", index, previous);
        StartMainPreview(previous, type);
        return false;
    }
    m_sizeIndex.store(index);
    HostUse host(*this);
    if (host)
        host->SetVideoSizeField(index);
    return true;
}

void OvInterface::HandDeteDev(int idx)
{
    const int pos = ListPosOfIndex(idx);
    if (pos < 0)
        return;
    // Out of the list and released before anyone is told: telling may run the event loop,
    // and with it the next removal of the same camera.
    const std::unique_ptr<QCamaraDevice> entry(m_devices.takeAt(pos));
    const QString model = entry->GetModelId();
    const bool wasMain = entry->GetHandle() != 0 && entry->GetHandle() == GetMainDevice();
    HostUse host(*this);
    if (wasMain) {
        m_usb->SetDevice(0);
        InvalidateResolutionCount();
        m_mainListIndex = -1;
    } else {
        if (host && host->AssistCamera() == entry.get())
            host->SetAssistCamera(nullptr);
        if (m_mainListIndex > pos)
            --m_mainListIndex;
    }
    entry->ReleaseDevice();
    m_missing.append({model, wasMain});
    m_devRemoved.store(1);
    // The recording goes on with the last picture and takes the camera again when it returns.
    if (host)
        host->HandleDeleteDve(model, wasMain && m_mainRecord.Get());
}

void OvInterface::HandAddDev(int idx)
{
    // The library also reports the cameras present at start: only a camera that has
    // gone missing is waited for.
    if (m_missing.isEmpty() || ListPosOfIndex(idx) >= 0)
        return;
    auto *entry = new QCamaraDevice(nullptr, ovCreateDevice(1, idx), idx);
    const QString model = entry->GetModelId();
    int found = -1;
    for (int i = 0; i < m_missing.size(); ++i)
        if (m_missing[i].modelId.compare(model, Qt::CaseInsensitive) == 0 && (found < 0 || m_missing[i].wasMain))
            found = i;
    m_devices.append(entry);
    HostUse host(*this);
    if (found >= 0 && m_missing[found].wasMain && !IsMainCameraOpen()) {
        SetMainCamera(int(m_devices.size()) - 1);
        QueryResolutionCount();
    } else if (found >= 0 && host && !host->AssistCamera()
               && model.compare(m_assistModelId, Qt::CaseInsensitive) == 0) {
        host->SetAssistCamera(entry);
    }
    if (found >= 0)
        m_missing.removeAt(found);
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
    return m_commands ? m_commands->FirstFrameSize() : QSize(0, 0);
}

int OvInterface::GetCurrentFps() const
{
    if (m_commands)
        return m_commands->GetCurrentFps();
    return m_recordContext ? m_recordContext->MainFrameRate() : GetFrameRate();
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
    {
        std::unique_lock lock(ov->m_stopMutex);
        const unsigned generation = ov->m_stopGeneration;
        if (ov->m_stopWake.wait_for(lock, kDelayedCaptureWait,
                                    [ov, generation] { return ov->m_stopping || ov->m_stopGeneration != generation; }))
            return; // the preview is stopping: no capture
    }
    HostUse host(*ov);
    if (!host)
        return;
    const OvHost::CaptureValues v = host->LiveCaptureValues();
    ov->RequestCapture(host->NewSaveFileName(), v.rectSelect, v.selection, v.autoCrop, int(v.viewAngle));
}

void OvInterface::DeviceButtonCallback(int button)
{
    if (OvInterface *ov = GetOvInterface())
        ov->OnDeviceButton(button);
}

void OvInterface::OnDeviceButton(int button)
{
    QString model;
    {
        std::lock_guard lock(m_infoMutex);
        model = m_modelId;
    }
    int command = 0;
    if (model.compare(QLatin1String("10a4"), Qt::CaseInsensitive) == 0) {
        switch (button) {
        case 2: command = 110; break;
        case 3: command = 112; break;
        case 8: command = 60; break;
        case 9: command = 41; break;
        default: break;
        }
    } else if (button == 1) {
        emit OnBtnRecord();
    } else if (button == 2) {
        command = 60;
    }
    if (command == 0)
        return;
    HostUse host(*this);
    if (host)
        host->PostBtClick(command);
}

void OvInterface::AssistFrameThunk(CamDevice device, CamImage frame, int)
{
    QCamaraDevice::AssistFrameCallback(device, frame);
}

OvInterface *GetOvInterface()
{
    return ovInterface.load();
}
