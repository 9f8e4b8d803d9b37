/*
 * Listens for udev events on a worker thread and turns camera node changes into callbacks. The
 * constructor starts the thread only when the udev setup succeeds; otherwise the object stays idle
 * and never calls back. run() filters events through relevant(), and the destructor stops the
 * thread before it releases the udev handles that thread uses.
 */
#include "UdevMonitor.h"

#include "ov.h"

#include <libudev.h>

#include <cstring>
#include <poll.h>

namespace ov {

UdevMonitor::UdevMonitor(std::function<void()> changed, std::function<void(const std::string &)> removed)
    : m_changed(std::move(changed)), m_removed(std::move(removed))
{
    m_udev = udev_new();
    if (m_udev)
        m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    if (!m_monitor || udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "video4linux", nullptr) < 0 ||
        udev_monitor_enable_receiving(m_monitor) < 0) {
        ovWriteInfo(3, "camera hot-plug unavailable: no udev monitor");
        return;
    }
    m_thread = std::thread(&UdevMonitor::run, this);
}

UdevMonitor::~UdevMonitor()
{
    // A callback must not destroy the monitor: the thread would then join itself.
    m_stop.store(true);
    if (m_thread.joinable())
        m_thread.join();
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
}

bool UdevMonitor::relevant(const char *subsystem, const char *action)
{
    if (!subsystem || !action || std::strcmp(subsystem, "video4linux") != 0)
        return false;
    return std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0;
}

void UdevMonitor::run()
{
    const int fd = udev_monitor_get_fd(m_monitor);
    while (!m_stop.load()) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) // bounded, so a stop is seen
            continue;
        udev_device *dev = udev_monitor_receive_device(m_monitor);
        if (!dev)
            continue;
        const char *action = udev_device_get_action(dev);
        const bool hit = relevant(udev_device_get_subsystem(dev), action);
        const char *node = udev_device_get_devnode(dev);
        // hit comes first because relevant() has ruled out a null action by then. The name is
        // copied because node points into dev, which is released next.
        const std::string devnode = hit && node && std::strcmp(action, "remove") == 0 ? node : "";
        udev_device_unref(dev);
        if (hit && !m_stop.load()) {
            if (!devnode.empty() && m_removed)
                m_removed(devnode);
            m_changed();
        }
    }
}

} // namespace ov
