#pragma once
#include "playback/PlaybackClock.h"

#include <cstdint>
#include <mutex>
#include <vector>

// Time moves only by the waits asked for; every wait is noted.
class FakeClock : public PlaybackClock {
public:
    int64_t NowMs() override
    {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void WaitMs(int64_t ms) override
    {
        std::lock_guard lock(mutex_);
        waits_.push_back(ms);
        now_ += ms;
    }
    std::vector<int64_t> Waits()
    {
        std::lock_guard lock(mutex_);
        return waits_;
    }

private:
    std::mutex mutex_;
    int64_t now_ = 1000000;
    std::vector<int64_t> waits_;
};
