#pragma once
#include "live/AudioOut.h"

typedef struct _snd_pcm snd_pcm_t;

// Playback on the default ALSA device: periods of one block, blocking writes, recovery after an xrun.
class AlsaAudioOut : public AudioOut {
public:
    // Null when the device or the format cannot be set up.
    static std::unique_ptr<AlsaAudioOut> Open(const PcmFormat& format, size_t blockBytes, int blocks);
    ~AlsaAudioOut() override;

    int WriteBlock(const uint8_t* bytes, size_t n) override;

private:
    AlsaAudioOut(snd_pcm_t* pcm, const PcmFormat& format) : pcm_(pcm), format_(format) {}

    snd_pcm_t* pcm_;
    PcmFormat format_;
};
