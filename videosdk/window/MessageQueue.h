#pragma once
#include "common/UniqueFd.h"
#include "vistrel.h"
#include "window/PendingMessage.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

// The message queue of one thread that owns host windows. Its eventfd is readable while messages wait.
class MessageQueue {
public:
    MessageQueue();
    ~MessageQueue();

    // The queue of the calling thread, created at first use and closed when the thread ends.
    static std::shared_ptr<MessageQueue> ForCurrentThread();

    std::thread::id Owner() const { return owner_; }
    int Fd() const { return eventFd_.Get(); }

    // False when the owner thread has ended.
    bool Post(const std::shared_ptr<PendingMessage>& message);
    // Takes every waiting message (owner thread only).
    std::deque<std::shared_ptr<PendingMessage>> TakeAll();
    // Finishes with 0 every waiting message for hwnd (all windows when hwnd is 0).
    void Drop(HWND hwnd);
    // The owner thread ended: refuse new messages and release every sender.
    void Close();

private:
    std::thread::id owner_;
    UniqueFd eventFd_;
    std::mutex mutex_;
    std::deque<std::shared_ptr<PendingMessage>> pending_;
    bool closed_ = false;
};
