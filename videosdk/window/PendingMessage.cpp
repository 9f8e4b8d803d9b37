/*
 * Settles under one mutex whether a message is delivered or given up: once Wait has abandoned it
 * BeginDelivery refuses, and once delivery has begun Wait stays until Finish.
 */
#include "window/PendingMessage.h"

void PendingMessage::Finish(intptr_t value)
{
    {
        std::lock_guard lock(mutex);
        if (finished)
            return;
        finished = true;
        result = value;
    }
    done.notify_all();
}

bool PendingMessage::BeginDelivery()
{
    std::lock_guard lock(mutex);
    if (abandoned || finished)
        return false;
    delivering = true;
    return true;
}

intptr_t PendingMessage::Wait(std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex);
    // With a 10 s limit, a procedure started at 9 s and ending at 15 s holds the sender until 15
    // s.
    if (!done.wait_for(lock, limit, [this] { return finished || delivering; })) {
        abandoned = true;
        return 0;
    }
    // A procedure already running uses the sender's arguments: wait for it to return.
    done.wait(lock, [this] { return finished; });
    return result;
}
