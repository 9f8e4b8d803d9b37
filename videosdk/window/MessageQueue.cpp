/*
 * Keeps the messages other threads send to one thread until that thread pumps them. Post appends
 * and signals the eventfd; TakeAll resets it and takes the list under the same mutex, so no signal
 * is lost between the two. When the thread ends, Close releases the waiting senders with 0 and
 * makes later posts fail.
 */
#include "window/MessageQueue.h"

#include "window/HostWindowRegistry.h"

#include <cstdint>
#include <sys/eventfd.h>

MessageQueue::MessageQueue()
    : owner_(std::this_thread::get_id()), eventFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

MessageQueue::~MessageQueue()
{
    Close();
}

namespace {
// Closes the thread's queue when the thread ends, so that senders are released at once.
struct ThreadQueueHolder {
    std::shared_ptr<MessageQueue> queue;
    ~ThreadQueueHolder()
    {
        if (queue) {
            queue->Close();
            HostWindowRegistry::Instance().ForgetQueue(queue.get());
        }
    }
};
}

std::shared_ptr<MessageQueue> MessageQueue::ForCurrentThread()
{
    thread_local ThreadQueueHolder holder;
    if (!holder.queue)
        holder.queue = std::make_shared<MessageQueue>();
    return holder.queue;
}

bool MessageQueue::Post(const std::shared_ptr<PendingMessage>& message)
{
    std::lock_guard lock(mutex_);
    if (closed_ || !eventFd_.Valid())
        return false;
    pending_.push_back(message);
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(eventFd_.Get(), &one, sizeof one);
    return true;
}

std::deque<std::shared_ptr<PendingMessage>> MessageQueue::TakeAll()
{
    std::lock_guard lock(mutex_);
    uint64_t count = 0;
    // One read resets the whole counter, so three posts need one read. The descriptor is
    // non-blocking, so an empty queue does not stall here with the mutex held.
    [[maybe_unused]] ssize_t n = ::read(eventFd_.Get(), &count, sizeof count);
    return std::exchange(pending_, {});
}

void MessageQueue::Drop(HWND hwnd)
{
    std::deque<std::shared_ptr<PendingMessage>> dropped;
    {
        std::lock_guard lock(mutex_);
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (hwnd == 0 || (*it)->hwnd == hwnd) {
                dropped.push_back(*it);
                it = pending_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Finished after the queue mutex is released, so waking senders do not contend for it.
    for (auto& message : dropped)
        message->Finish(0);
}

void MessageQueue::Close()
{
    {
        std::lock_guard lock(mutex_);
        // Set before dropping: Post checks it under the same mutex, so no message can slip in
        // after Drop.
        closed_ = true;
    }
    Drop(0);
}
