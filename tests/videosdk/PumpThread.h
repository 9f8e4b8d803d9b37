#pragma once
#include "MessageLog.h"
#include "vistrel.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// A thread that owns one virtual window and pumps its queue, as a host's window thread does.
class PumpThread {
public:
    PumpThread();
    ~PumpThread();
    PumpThread(const PumpThread&) = delete;
    PumpThread& operator=(const PumpThread&) = delete;

    HWND Window() const { return hwnd_; }
    MessageLog& Log() { return log_; }
    // Ends the thread without destroying its window first.
    void End();

private:
    MessageLog log_;
    std::mutex startMutex_;
    std::condition_variable started_;
    bool ready_ = false;
    std::atomic<HWND> hwnd_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Pumps the calling thread's queue for the given time.
void PumpFor(std::chrono::milliseconds duration);
