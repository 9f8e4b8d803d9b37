#include "OvInterface.h"

#include <QDir>
#include <QFile>

#include <atomic>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
// Atomic: camera threads reach the interface through it.
std::atomic<OvInterface *> ovInterface{nullptr};

bool isCaptureNode(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    v4l2_capability cap = {};
    const bool ok = ::ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0;
    ::close(fd);
    if (!ok)
        return false;
    const quint32 caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    return (caps & V4L2_CAP_VIDEO_CAPTURE) != 0;
}
}

OvInterface::OvInterface(QObject *parent)
    : QObject(parent)
{
    ovInterface.store(this);
}

OvInterface::~OvInterface()
{
    DetachHost();
    if (m_devsStarted) {
        qDeleteAll(m_devices);
        m_devices.clear();
        ovDeinitDevs();
        if (const CamDevice dev = m_main.exchange(0))
            ovReleaseDevice(dev);
    }
    OvInterface *self = this;
    ovInterface.compare_exchange_strong(self, nullptr);
}

int OvInterface::CountDemoCameras(const QString &list)
{
    const QString s = list.trimmed();
    bool isNumber = false;
    const int count = s.toInt(&isNumber);
    if (isNumber)
        return std::max(count, 0);
    int cameras = 0;
    for (const QString &entry : s.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = entry.trimmed().split(QLatin1Char(':'));
        if (parts.size() == 2 && parts[0].size() == 4) {
            bool hex = false, type = false;
            parts[0].toUInt(&hex, 16);
            const int t = parts[1].toInt(&type);
            if (hex && type && (t == 1 || t == 2))
                ++cameras;
        }
    }
    return cameras;
}

int OvInterface::CountCaptureNodes(const QString &devFolder)
{
    const QDir dev(devFolder);
    int count = 0;
    for (const QString &name : dev.entryList({QStringLiteral("video*")}, QDir::System | QDir::Files))
        if (isCaptureNode(dev.filePath(name)))
            ++count;
    return count;
}

int OvInterface::GetDeviceCount() const
{
    const QByteArray demo = qgetenv("OV_DEMO_CAMERAS");
    if (qEnvironmentVariableIsSet("OV_DEMO_CAMERAS"))
        return CountDemoCameras(QString::fromLatin1(demo));
    return CountCaptureNodes();
}

OvInterface *GetOvInterface()
{
    return ovInterface.load();
}
