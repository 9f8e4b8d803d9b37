/*
 * Maps window ids to procedures, sizes and frame taps, and carries messages to the thread that
 * created each window. A send from that thread runs the procedure directly. A send from another
 * thread puts a shared PendingMessage into the owner's MessageQueue and blocks until PumpMessages
 * there runs or releases it. One mutex guards the table and is never held while a procedure runs,
 * so procedures may call back into the registry.
 */
#include "window/HostWindowRegistry.h"

HostWindowRegistry& HostWindowRegistry::Instance()
{
    // Kept for the life of the process: threads ending after exit() still close their queues here.
    static HostWindowRegistry& registry = *new HostWindowRegistry();
    return registry;
}

HWND HostWindowRegistry::CreateWindow(unsigned long x11Window, int width, int height, VistrelWindowProc proc,
                                      void* user)
{
    if (!proc || width < 0 || height < 0)
        return 0;
    auto owner = MessageQueue::ForCurrentThread();
    // Without an eventfd, Post refuses every message, so a window owned by this thread could not
    // be reached from other threads.
    if (owner->Fd() < 0)
        return 0;
    std::lock_guard lock(mutex_);
    // The counter is 64 bits wide: after id 4294967295 it holds 4294967296 and creation fails from
    // then on, instead of wrapping to 0, which means no window.
    if (nextId_ > UINT32_MAX)
        return 0; // ids are never reused
    HWND id = static_cast<HWND>(nextId_++);
    windows_[id] = Window{x11Window, width, height, proc, user, nullptr, nullptr, std::move(owner)};
    return id;
}

int HostWindowRegistry::DestroyWindow(HWND hwnd)
{
    std::shared_ptr<MessageQueue> owner;
    {
        std::lock_guard lock(mutex_);
        auto it = windows_.find(hwnd);
        if (it == windows_.end())
            return -1;
        // Erasing comes before dropping: new sends then fail the lookup, and Drop releases the
        // senders already waiting. A sender that looked the window up earlier may still post after
        // Drop; the next pump finds no window and answers 0.
        owner = std::move(it->second.owner);
        windows_.erase(it);
    }
    owner->Drop(hwnd);
    return 0;
}

int HostWindowRegistry::SetWindowSize(HWND hwnd, int width, int height)
{
    if (width < 0 || height < 0)
        return -1;
    std::lock_guard lock(mutex_);
    auto it = windows_.find(hwnd);
    if (it == windows_.end())
        return -1;
    it->second.width = width;
    it->second.height = height;
    return 0;
}

int HostWindowRegistry::SetFrameTap(HWND hwnd, VistrelFrameTap tap, void* user)
{
    std::lock_guard lock(mutex_);
    auto it = windows_.find(hwnd);
    if (it == windows_.end())
        return -1;
    it->second.tap = tap;
    it->second.tapUser = user;
    return 0;
}

bool HostWindowRegistry::IsWindow(HWND hwnd) const
{
    std::lock_guard lock(mutex_);
    return hwnd != 0 && windows_.count(hwnd) != 0;
}

bool HostWindowRegistry::GetWindowInfo(HWND hwnd, WindowInfo& info) const
{
    std::lock_guard lock(mutex_);
    auto it = windows_.find(hwnd);
    if (it == windows_.end())
        return false;
    info = WindowInfo{it->second.x11Window, it->second.width, it->second.height, it->second.tap, it->second.tapUser};
    return true;
}

intptr_t HostWindowRegistry::SendMessage(HWND hwnd, unsigned int msg, uintptr_t wParam, intptr_t lParam)
{
    VistrelWindowProc proc = nullptr;
    void* user = nullptr;
    std::shared_ptr<MessageQueue> owner;
    {
        std::lock_guard lock(mutex_);
        auto it = windows_.find(hwnd);
        if (it == windows_.end())
            return 0;
        proc = it->second.proc;
        user = it->second.user;
        owner = it->second.owner;
    }
    // Queueing a message to the own thread would block it on a pump that only it can do, until
    // kSendLimit runs out.
    if (owner->Owner() == std::this_thread::get_id())
        return proc(hwnd, msg, wParam, lParam, user);

    // Shared ownership, since a sender that gives up returns while the queue still holds the
    // message.
    auto message = std::make_shared<PendingMessage>();
    message->hwnd = hwnd;
    message->msg = msg;
    message->wParam = wParam;
    message->lParam = lParam;
    if (!owner->Post(message))
        return 0;
    return message->Wait(kSendLimit);
}

int HostWindowRegistry::PumpMessages()
{
    auto queue = MessageQueue::ForCurrentThread();
    int delivered = 0;
    // Takes one batch: messages posted while these procedures run wait for the next pump.
    for (auto& message : queue->TakeAll()) {
        VistrelWindowProc proc = nullptr;
        void* user = nullptr;
        {
            // Looked up again for each message, because a procedure run earlier in this batch may
            // have destroyed the window.
            std::lock_guard lock(mutex_);
            auto it = windows_.find(message->hwnd);
            if (it != windows_.end() && it->second.owner == queue) {
                proc = it->second.proc;
                user = it->second.user;
            }
        }
        if (!proc || !message->BeginDelivery()) {
            message->Finish(0);
            continue;
        }
        intptr_t result = proc(message->hwnd, message->msg, message->wParam, message->lParam, user);
        message->Finish(result);
        ++delivered;
    }
    return delivered;
}

int HostWindowRegistry::MessageFd()
{
    return MessageQueue::ForCurrentThread()->Fd();
}

// Compares addresses only. The ending thread still holds its queue during this call, so no newer
// queue can have the same address.
void HostWindowRegistry::ForgetQueue(const MessageQueue* queue)
{
    std::lock_guard lock(mutex_);
    std::erase_if(windows_, [queue](const auto& entry) { return entry.second.owner.get() == queue; });
}
