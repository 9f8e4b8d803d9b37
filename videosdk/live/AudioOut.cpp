/*
 * Chooses the audio output: a non-empty kTapVariable selects the tap, with no fallback to the
 * sound card if that fails.
 */
#include "live/AudioOut.h"

#include "live/AlsaAudioOut.h"
#include "live/TapAudioOut.h"

#include <cstdlib>

std::unique_ptr<AudioOut> AudioOut::Create(const PcmFormat& format, size_t blockBytes, int blocks)
{
    const char* tap = std::getenv(kTapVariable);
    if (tap && *tap)
        return TapAudioOut::Open(tap, format);
    return AlsaAudioOut::Open(format, blockBytes, blocks);
}
