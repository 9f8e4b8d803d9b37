#pragma once
#include "vistrel.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// One message sent across threads: the sender waits on it until the owner thread has run the procedure,
// the window or its owner is gone, or the send gives up.
struct PendingMessage {
    HWND hwnd = 0;
    unsigned int msg = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool delivering = false; // the owner thread is running the procedure
    bool abandoned = false;  // the sender stopped waiting; the owner must not deliver it any more
    intptr_t result = 0;

    void Finish(intptr_t value);
    // Owner side: false when the sender has given up.
    bool BeginDelivery();
    // Sender side: waits at most limit for the owner to start delivering, then for the delivery to end.
    intptr_t Wait(std::chrono::milliseconds limit);
};
