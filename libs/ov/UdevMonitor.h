#pragma once
// Hot-plug of video4linux nodes through libudev, on a thread of its own.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

struct udev;
struct udev_monitor;

namespace ov {

class UdevMonitor {
public:
    // changed() runs on the monitor's thread after each add or remove; removed(devnode)
    // runs just before it for a removal.
    explicit UdevMonitor(std::function<void()> changed, std::function<void(const std::string &)> removed = {});
    ~UdevMonitor();
    UdevMonitor(const UdevMonitor &) = delete;
    UdevMonitor &operator=(const UdevMonitor &) = delete;

    // The events that matter: a video4linux node added or removed.
    static bool relevant(const char *subsystem, const char *action);

private:
    void run();

    std::function<void()> m_changed;
    std::function<void(const std::string &)> m_removed;
    struct udev *m_udev = nullptr;
    struct udev_monitor *m_monitor = nullptr;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace ov
