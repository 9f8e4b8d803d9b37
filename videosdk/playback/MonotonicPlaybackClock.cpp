/*
 * Reads the monotonic clock in whole milliseconds and sleeps to an absolute deadline on it, so an
 * interrupted sleep resumes without lengthening the wait.
 */
#include "playback/MonotonicPlaybackClock.h"

#include <cerrno>
#include <ctime>

int64_t MonotonicPlaybackClock::NowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void MonotonicPlaybackClock::WaitMs(int64_t ms)
{
    if (ms <= 0)
        return;
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += static_cast<time_t>(ms / 1000);
    until.tv_nsec += static_cast<long>(ms % 1000) * 1000000;
    // Starting at 0.7 s, 1500 ms makes 1200000000 ns; clock_nanosleep rejects such a value, so a
    // second is carried.
    if (until.tv_nsec >= 1000000000) {
        until.tv_sec += 1;
        until.tv_nsec -= 1000000000;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}
