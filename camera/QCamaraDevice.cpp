#include "QCamaraDevice.h"

#include "OvInterface.h"

QCamaraDevice::QCamaraDevice(QObject *parent, CamDevice handle, int index)
    : QObject(parent)
    , m_handle(handle)
    , m_index(index)
{
}

QCamaraDevice::~QCamaraDevice()
{
    if (const CamDevice dev = m_handle.exchange(0)) {
        ovStopPreview(dev);
        ovReleaseDevice(dev);
    }
}

QString QCamaraDevice::GetPid() const
{
    return OvInterface::ModelIdOf(m_handle.load());
}

int QCamaraDevice::GetResolutionCount() const
{
    const CamDevice dev = m_handle.load();
    return dev ? ovGetResolutionCountEx(dev, ovGetSubtype(dev) == 1 ? 1 : 2) : 0;
}

int QCamaraDevice::Reopen(int sizeIndex)
{
    const CamDevice dev = m_handle.load();
    if (!dev)
        return -1;
    ovStopPreview(dev);
    return ovStartPreview(dev, &OvInterface::DeviceFrameCallback, this, nullptr, nullptr, sizeIndex,
                          ovGetSubtype(dev) == 1 ? 1 : 2, 0, 0, 0, 0);
}
