/*
 * Stands in for libudev monitors and devices with objects of its own, whose addresses serve as the
 * opaque pointers. An event travels as one datagram: send writes it to the peer end of each
 * matching monitor, the program polls the other end, and receive turns it into a device. One mutex
 * guards both maps and the monitors' fields. Monitors and devices live until their unref.
 */
#include "FakeUdev.h"

#include "RealCalls.h"

#include <cstring>
#include <sys/socket.h>
#include <vector>

namespace fakev4l2 {

FakeUdev &FakeUdev::instance()
{
    static FakeUdev u;
    return u;
}

udev_monitor *FakeUdev::newMonitor()
{
    int sv[2];
    // Datagrams keep events apart, so one recv takes exactly one event.
    if (::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, sv) != 0)
        return nullptr;
    auto m = std::make_unique<Monitor>(Monitor{sv[0], sv[1], {}, false});
    Monitor *raw = m.get();
    std::lock_guard lock(m_mutex);
    m_monitors.emplace(raw, std::move(m));
    return reinterpret_cast<udev_monitor *>(raw);
}

bool FakeUdev::isMonitor(udev_monitor *m) const
{
    std::lock_guard lock(m_mutex);
    // Compares the address without following it, so a pointer that is not ours can be asked about;
    // the calls that use a monitor's fields need one that is.
    return m_monitors.count(reinterpret_cast<Monitor *>(m)) != 0;
}

bool FakeUdev::isDevice(udev_device *d) const
{
    std::lock_guard lock(m_mutex);
    return m_devices.count(reinterpret_cast<Device *>(d)) != 0;
}

int FakeUdev::filter(udev_monitor *m, const char *subsystem)
{
    std::lock_guard lock(m_mutex);
    // A null subsystem becomes the empty filter, which lets every event through.
    reinterpret_cast<Monitor *>(m)->subsystem = subsystem ? subsystem : "";
    return 0;
}

int FakeUdev::enable(udev_monitor *m)
{
    std::lock_guard lock(m_mutex);
    reinterpret_cast<Monitor *>(m)->receiving = true;
    return 0;
}

int FakeUdev::fd(udev_monitor *m) const
{
    std::lock_guard lock(m_mutex);
    return reinterpret_cast<Monitor *>(m)->appFd;
}

udev_device *FakeUdev::receive(udev_monitor *m)
{
    int fd;
    {
        std::lock_guard lock(m_mutex);
        fd = reinterpret_cast<Monitor *>(m)->appFd;
    }
    char buf[1024];
    // One byte stays free for the terminator, which the last field needs because the message does
    // not end in a zero byte. With no event waiting, the result is null at once.
    const ssize_t n = ::recv(fd, buf, sizeof buf - 1, MSG_DONTWAIT);
    if (n <= 0)
        return nullptr;
    buf[n] = 0;
    // Fields separated by zero bytes: action, subsystem, devnode, sysname.
    std::vector<std::string> f;
    for (ssize_t i = 0; i < n; i += ssize_t(std::strlen(buf + i)) + 1)
        f.emplace_back(buf + i);
    if (f.size() != 4)
        return nullptr;
    auto d = std::make_unique<Device>(Device{f[0], f[1], f[2], f[3]});
    Device *raw = d.get();
    std::lock_guard lock(m_mutex);
    m_devices.emplace(raw, std::move(d));
    return reinterpret_cast<udev_device *>(raw);
}

void FakeUdev::unref(udev_monitor *m)
{
    std::unique_ptr<Monitor> mon;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_monitors.find(reinterpret_cast<Monitor *>(m));
        if (it == m_monitors.end())
            return;
        // Taken out of the map under the lock, so send can no longer reach the monitor when its
        // descriptors are closed below.
        mon = std::move(it->second);
        m_monitors.erase(it);
    }
    closeMade(mon->appFd);
    closeMade(mon->peer);
}

void FakeUdev::unref(udev_device *d)
{
    std::lock_guard lock(m_mutex);
    m_devices.erase(reinterpret_cast<Device *>(d));
}

const char *FakeUdev::action(udev_device *d) const
{
    // The text belongs to the device and is valid until its unref, as for the three getters that
    // follow.
    return reinterpret_cast<Device *>(d)->action.c_str();
}

const char *FakeUdev::subsystem(udev_device *d) const
{
    return reinterpret_cast<Device *>(d)->subsystem.c_str();
}

const char *FakeUdev::devnode(udev_device *d) const
{
    return reinterpret_cast<Device *>(d)->devnode.c_str();
}

const char *FakeUdev::sysname(udev_device *d) const
{
    return reinterpret_cast<Device *>(d)->sysname.c_str();
}

void FakeUdev::send(const std::string &action, const std::string &sysname, const std::string &devnode)
{
    // Adding '\0' as a character keeps the zero bytes inside the string: "add" for video0 at
    // /dev/video0 makes 3 + 1 + 11 + 1 + 11 + 1 + 6 = 34 bytes.
    std::string msg = action + '\0' + "video4linux" + '\0' + devnode + '\0' + sysname;
    std::lock_guard lock(m_mutex);
    for (const auto &[raw, m] : m_monitors)
        if (m->receiving && (m->subsystem.empty() || m->subsystem == "video4linux"))
            ::send(m->peer, msg.data(), msg.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

} // namespace fakev4l2
