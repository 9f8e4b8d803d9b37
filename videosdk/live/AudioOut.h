#pragma once
#include "live/PcmFormat.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// Where the audio thread's blocks go. WriteBlock blocks until the output can take more, which paces
// the thread the way a sound card does.
class AudioOut {
public:
    // Names a file that receives every block in place of the sound card (tests, machines without one).
    static constexpr const char* kTapVariable = "VISTREL_AUDIO_TAP";

    virtual ~AudioOut() = default;
    // 0, or -1 when the block could not be played.
    virtual int WriteBlock(const uint8_t* bytes, size_t n) = 0;

    // The tap when kTapVariable is set, else the default ALSA device; null when neither opens.
    static std::unique_ptr<AudioOut> Create(const PcmFormat& format, size_t blockBytes, int blocks);
};
