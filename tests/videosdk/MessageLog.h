#pragma once
#include "vistrel.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <poll.h>
#include <thread>
#include <vector>

// Records the messages a window procedure receives, with the thread that ran it.
class MessageLog {
public:
    struct Entry {
        HWND hwnd;
        unsigned int msg;
        uintptr_t wParam;
        intptr_t lParam;
        std::thread::id thread;
    };

    static intptr_t Proc(HWND hwnd, unsigned int msg, uintptr_t wParam, intptr_t lParam, void* user)
    {
        auto* log = static_cast<MessageLog*>(user);
        {
            std::lock_guard lock(log->mutex_);
            log->entries_.push_back({hwnd, msg, wParam, lParam, std::this_thread::get_id()});
        }
        log->changed_.notify_all();
        return log->reply_;
    }

    // Number of status messages with that code.
    int StatusCount(int code) const
    {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (auto& e : entries_)
            n += e.msg == VISTREL_MSG_STATUS && e.lParam == code;
        return n;
    }
    bool WaitStatus(int code, std::chrono::milliseconds limit)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] {
            for (auto& e : entries_)
                if (e.msg == VISTREL_MSG_STATUS && e.lParam == code)
                    return true;
            return false;
        });
    }
    std::vector<Entry> Entries() const
    {
        std::lock_guard lock(mutex_);
        return entries_;
    }
    void SetReply(intptr_t reply) { reply_ = reply; }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Entry> entries_;
    intptr_t reply_ = 0;
};

// True once a message waits in the calling thread's queue (a sender held in its send), at most limit.
inline bool WaitForPendingMessage(std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    pollfd p{VistrelHost_MessageFd(), POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(limit.count())) > 0;
}
