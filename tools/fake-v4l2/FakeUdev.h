#pragma once
// Hot-plug events for the process's libudev monitors: a monitor made while the
// fake serves is a socket pair of our own, and each plug or unplug of a node
// reaches it as a device with the kernel's action and subsystem.
#include <map>
#include <memory>
#include <mutex>
#include <string>

struct udev_monitor;
struct udev_device;

namespace fakev4l2 {

class FakeUdev {
public:
    static FakeUdev &instance();

    udev_monitor *newMonitor();
    bool isMonitor(udev_monitor *m) const;
    bool isDevice(udev_device *d) const;
    int filter(udev_monitor *m, const char *subsystem);
    int enable(udev_monitor *m);
    int fd(udev_monitor *m) const;
    udev_device *receive(udev_monitor *m);
    void unref(udev_monitor *m);
    void unref(udev_device *d);
    const char *action(udev_device *d) const;
    const char *subsystem(udev_device *d) const;
    const char *devnode(udev_device *d) const;
    const char *sysname(udev_device *d) const;

    // Sends "add" or "remove" of a video4linux node to every receiving monitor.
    void send(const std::string &action, const std::string &sysname, const std::string &devnode);

private:
    struct Monitor {
        int appFd = -1, peer = -1;
        std::string subsystem;
        bool receiving = false;
    };
    struct Device {
        std::string action, subsystem, devnode, sysname;
    };
    FakeUdev() = default;

    mutable std::mutex m_mutex;
    // Handed out as the opaque libudev pointers; freed by the unref calls.
    std::map<Monitor *, std::unique_ptr<Monitor>> m_monitors;
    std::map<Device *, std::unique_ptr<Device>> m_devices;
};

} // namespace fakev4l2
