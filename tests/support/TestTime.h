#pragma once
// The bounds of the tests' waits, stretched by LUMARO_TEST_TIME_SCALE (a whole factor; test.sh
// sets it where cores are few). A bound only costs time when a test fails, so it may be generous.
#include <chrono>
#include <cstdlib>
#include <thread>

inline int TestTimeScale()
{
    static const int scale = [] {
        const char *value = std::getenv("LUMARO_TEST_TIME_SCALE");
        const int n = value ? std::atoi(value) : 1;
        return n >= 1 ? n : 1;
    }();
    return scale;
}

inline int ScaledMs(int ms)
{
    return ms * TestTimeScale();
}

inline std::chrono::milliseconds Scaled(std::chrono::milliseconds bound)
{
    return bound * TestTimeScale();
}

// Sleeps until `done` holds or the bound (scaled) passes, taking no events: for tests whose
// other threads must not meet the GUI thread's queue. Returns whether `done` held.
template <typename Done>
bool waitByClock(Done &&done, std::chrono::milliseconds bound = std::chrono::seconds(30))
{
    const auto end = std::chrono::steady_clock::now() + Scaled(bound);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
