/*
 * Runs a window's message loop on a thread of its own, and can pump the calling thread's queue for
 * a set time. The constructor waits up to five seconds for the new thread to publish its window;
 * after that Window() may still be 0.
 */
#include "PumpThread.h"

#include <condition_variable>
#include <mutex>
#include <poll.h>

PumpThread::PumpThread()
{
    thread_ = std::thread([this] {
        HWND hwnd = VistrelHost_CreateWindow(0, 320, 240, &MessageLog::Proc, &log_);
        int fd = VistrelHost_MessageFd();
        {
            std::lock_guard lock(startMutex_);
            hwnd_ = hwnd;
            ready_ = true;
        }
        started_.notify_all();
        while (!stop_) {
            // The 20 ms limit lets the loop see stop_ when no message comes.
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0)
                VistrelHost_PumpMessages();
        }
    });
    std::unique_lock lock(startMutex_);
    started_.wait_for(lock, std::chrono::seconds(5), [this] { return ready_; });
}

PumpThread::~PumpThread()
{
    End();
}

void PumpThread::End()
{
    stop_ = true;
    // Lets the destructor call End again after a test has done so.
    if (thread_.joinable())
        thread_.join();
}

void PumpFor(std::chrono::milliseconds duration)
{
    int fd = VistrelHost_MessageFd();
    const auto end = std::chrono::steady_clock::now() + duration;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) > 0)
            VistrelHost_PumpMessages();
    }
    // Pumps once more, so even a duration of 0 handles what is waiting.
    VistrelHost_PumpMessages();
}
