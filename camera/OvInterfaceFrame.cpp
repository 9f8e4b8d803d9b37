// The main camera's preview, its frames and the cameras arriving and leaving.
#include "CamImageConvert.h"
#include "OvInterface.h"

#include <QMetaObject>
#include <QRegularExpression>

class OvInterface::HostUse
{
public:
    explicit HostUse(OvInterface &ov)
        : m_ov(ov)
    {
        std::lock_guard lock(ov.m_hostMutex);
        m_host = ov.m_host;
        if (m_host)
            ++ov.m_hostUsers;
    }
    ~HostUse()
    {
        if (!m_host)
            return;
        std::lock_guard lock(m_ov.m_hostMutex);
        if (--m_ov.m_hostUsers == 0)
            m_ov.m_hostIdle.notify_all();
    }
    HostUse(const HostUse &) = delete;
    HostUse &operator=(const HostUse &) = delete;
    explicit operator bool() const { return m_host != nullptr; }
    OvHost *operator->() const { return m_host; }

private:
    OvInterface &m_ov;
    OvHost *m_host = nullptr;
};

void OvInterface::AttachHost(OvHost *host)
{
    std::lock_guard lock(m_hostMutex);
    m_host = host;
}

void OvInterface::DetachHost()
{
    std::unique_lock lock(m_hostMutex);
    m_host = nullptr;
    // Bounded: a callback holds the host only for one frame's routing.
    m_hostIdle.wait_for(lock, std::chrono::seconds(5), [this] { return m_hostUsers == 0; });
}

QString OvInterface::ModelIdOf(CamDevice dev)
{
    if (!dev)
        return {};
    char name[512] = {};
    if (ovGetDevDisplayName(dev, name, sizeof name) != 0)
        return {};
    static const QRegularExpression pid(QStringLiteral("&pid_([0-9a-fA-F]{4})"));
    const auto m = pid.match(QString::fromUtf8(name));
    return m.hasMatch() ? m.captured(1).toUpper() : QString();
}

QString OvInterface::GetModelPid() const
{
    std::lock_guard lock(m_infoMutex);
    return m_modelId;
}

QString OvInterface::GetAssistModelId() const
{
    std::lock_guard lock(m_infoMutex);
    return m_assistModelId;
}

int OvInterface::GetDevState() const
{
    const CamDevice dev = m_main.load();
    return dev ? ovGetDevState(dev) : -1;
}

int OvInterface::GetSubtype() const
{
    const CamDevice dev = m_main.load();
    return dev ? ovGetSubtype(dev) : 0;
}

int OvInterface::GetVideoPropertyMax(int i) const
{
    const CamDevice dev = m_main.load();
    if (!dev)
        return -10000;
    static constexpr int procAmp[] = {1, 2, 5};
    if (i >= 0 && i < 3)
        return ovGetVideoProcAmp(dev, procAmp[i], 2);
    if (i == 3)
        return ovGetCameraControl(dev, 1, 2);
    return -10000;
}

void OvInterface::OpenMainCamera()
{
    if (!m_devsStarted) {
        m_devsStarted = true;
        ovInitDevs(&OvInterface::DeviceChangeCallback, nullptr);
    }
    if (m_main.load())
        return;
    const int count = ovGetDevCount(1);
    int chosen = -1;
    for (int wanted : {1, 2}) {
        for (int i = 0; i < count && chosen < 0; ++i) {
            const CamDevice dev = ovCreateDevice(1, i);
            if (!dev)
                continue;
            if (ovGetDevOvardType(dev) == wanted) {
                chosen = i;
                m_mainIndex = i;
                m_main.store(dev);
                std::lock_guard lock(m_infoMutex);
                m_modelId = ModelIdOf(dev);
            } else {
                ovReleaseDevice(dev);
            }
        }
        if (chosen >= 0)
            break;
    }
    // Every other camera is a candidate for the assistant window.
    for (int i = 0; i < count; ++i) {
        if (i == chosen)
            continue;
        const CamDevice dev = ovCreateDevice(1, i);
        const QString model = ModelIdOf(dev);
        if (dev)
            ovReleaseDevice(dev);
        if (!model.isEmpty()) {
            std::lock_guard lock(m_infoMutex);
            m_assistModelId = model;
            break;
        }
    }
    m_portrait.store(m_modelId.compare(QLatin1String("10A4"), Qt::CaseInsensitive) == 0);
}

int OvInterface::StartPreview()
{
    return StartPreviewSize1(m_sizeIndex.load());
}

int OvInterface::StartPreviewSize1(int sizeIndex)
{
    OpenMainCamera();
    const CamDevice dev = m_main.load();
    if (!dev)
        return -1;
    m_sizeIndex.store(sizeIndex);
    ovStopPreview(dev);
    return ovStartPreview(dev, &OvInterface::VideoFrameCallback, this, nullptr, nullptr, sizeIndex,
                          m_outputType.load(), 0, 0, 0, 0);
}

int OvInterface::StopPreview()
{
    const CamDevice dev = m_main.load();
    return dev ? ovStopPreview(dev) : 0;
}

void OvInterface::VideoFrameCallback(CamDevice, CamImage frame, int n)
{
    OvInterface *self = GetOvInterface();
    if (!self)
        return;
    HostUse host(*self);
    if (!host)
        return;
    QImage image;
    if (!CamImageToQImage(frame, image))
        return;
    host->DispatchVideoFrame(image, n == 1 ? self->GetModelPid() : QString());
}

void OvInterface::DeviceFrameCallback(CamDevice device, CamImage frame, int)
{
    OvInterface *self = GetOvInterface();
    if (!self)
        return;
    HostUse host(*self);
    if (!host)
        return;
    QImage image;
    if (CamImageToQImage(frame, image))
        host->DispatchDeviceFrame(image, ModelIdOf(device));
}

void OvInterface::DeviceChangeCallback(int devClass, int index, int event)
{
    OvInterface *self = GetOvInterface();
    if (!self || devClass != 1)
        return;
    // The hot-plug thread only posts; the decision is made on the GUI thread.
    QMetaObject::invokeMethod(self, [self, index, event] { self->OnDeviceEvent(index, event); },
                              Qt::QueuedConnection);
}

void OvInterface::OnDeviceEvent(int index, int event)
{
    if (event == 2) {
        QString model = m_knownModels.value(index);
        m_knownModels.remove(index);
        if (index == m_mainIndex && m_main.load()) {
            model = GetModelPid();
            if (HostUse host(*this); host)
                host->HandleDeleteDve(model);
            const CamDevice dev = m_main.exchange(0);
            ovStopPreview(dev);
            ovReleaseDevice(dev);
            m_mainIndex = -1;
            m_mainMissing = true;
        } else if (!model.isEmpty()) {
            if (HostUse host(*this); host)
                host->HandleDeleteDve(model);
        }
        if (!model.isEmpty())
            m_missing.append(model);
        return;
    }
    if (event != 1)
        return;
    const CamDevice probe = ovCreateDevice(1, index);
    const QString model = ModelIdOf(probe);
    m_knownModels.insert(index, model);
    if (!m_missing.removeOne(model)) {
        if (probe)
            ovReleaseDevice(probe);
        return;
    }
    if (m_mainMissing && model == GetModelPid()) {
        m_mainMissing = false;
        m_mainIndex = index;
        m_main.store(probe);
    } else if (probe) {
        ovReleaseDevice(probe);
    }
    if (HostUse host(*this); host)
        host->HandleAddDev(model);
}
