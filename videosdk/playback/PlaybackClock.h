#pragma once
#include <cstdint>

// Time for playback pacing; tests put a clock of their own in its place.
class PlaybackClock {
public:
    virtual ~PlaybackClock() = default;
    virtual int64_t NowMs() = 0;
    virtual void WaitMs(int64_t ms) = 0;
};
