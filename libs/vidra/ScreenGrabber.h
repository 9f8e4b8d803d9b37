#pragma once
// Reads a rectangle of the X screen with libavdevice's x11grab at a frame
// rate, on its own thread, into a recorder source.
#include "FrameQueue.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

struct AVFormatContext;

namespace vidra {

class ScreenGrabber {
public:
    ScreenGrabber() = default;
    ~ScreenGrabber();
    ScreenGrabber(const ScreenGrabber &) = delete;
    ScreenGrabber &operator=(const ScreenGrabber &) = delete;

    // display: the X display name ("" for $DISPLAY).
    bool open(const std::string &display, int left, int top, int width, int height, int fps);
    void start(std::shared_ptr<ov::FrameQueue> target);
    void stop();

private:
    void closeInput();
    void run();
    static int interrupted(void *self);

    AVFormatContext *m_input = nullptr;
    std::shared_ptr<ov::FrameQueue> m_target;
    int m_width = 0;
    int m_height = 0;
    int m_format = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace vidra
