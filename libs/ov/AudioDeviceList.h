#pragma once
// The audio capture devices both recorders offer, in one order, so that one
// index names the same device everywhere.
#include <string>
#include <vector>

namespace ov {

struct AudioDevice {
    std::string name; // shown to the user
    std::string pcm;  // ALSA device to open; empty: a test device that records silence
};

class AudioDeviceList {
public:
    // OV_AUDIO_DEVICES, when set, replaces the ALSA list ("Mic A;Mic B", silent;
    // set and empty: no devices).
    static std::vector<AudioDevice> devices();
};

} // namespace ov
