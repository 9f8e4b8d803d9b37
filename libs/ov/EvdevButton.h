#pragma once
// Watches a camera's evdev node for the snapshot key (KEY_CAMERA).
#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace ov {

class EvdevButton {
public:
    // An unreadable node gives one log line and no key.
    EvdevButton(std::string path, std::function<void()> pressed);
    ~EvdevButton();
    EvdevButton(const EvdevButton &) = delete;
    EvdevButton &operator=(const EvdevButton &) = delete;
    bool watching() const { return m_fd >= 0; }

private:
    void run();

    std::string m_path;
    std::function<void()> m_pressed;
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace ov
