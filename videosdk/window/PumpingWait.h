#pragma once
#include <chrono>

// Waits for a thread of the library to end while the calling thread's host-window messages are
// delivered: that thread may be sending one to a window of the caller.
class PumpingWait {
public:
    static constexpr std::chrono::milliseconds kEachWait{2000};

    // True once doneFd is readable; false when a whole wait of `each` passes without it and without a
    // message delivered (every delivered message starts the wait again).
    static bool Wait(int doneFd, std::chrono::milliseconds each = kEachWait);
};
