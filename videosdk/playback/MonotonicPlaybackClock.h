#pragma once
#include "playback/PlaybackClock.h"

// CLOCK_MONOTONIC: unaffected by changes of the wall clock.
class MonotonicPlaybackClock : public PlaybackClock {
public:
    int64_t NowMs() override;
    void WaitMs(int64_t ms) override;
};
