/*
 * Plays PCM blocks on ALSA's default device. Open sends the library's messages to the trace, opens
 * the device and has SetUp agree on format and buffer; the object it returns owns the handle until
 * its destructor closes it. WriteBlock writes in blocking mode, so a full device buffer holds the
 * calling thread to playback speed.
 */
#include "live/AlsaAudioOut.h"

#include "common/TraceSink.h"

#include <alsa/asoundlib.h>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {
// ALSA prints its own complaints (no card, no configuration) to stderr; they belong in the trace.
void AlsaErrorToTrace(const char* file, int line, const char* function, int err, const char* fmt, ...)
{
    // Longer messages are cut to 255 characters.
    char text[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    vtrace("ALSA %s:%d %s: %s (%d)\n", file, line, function, text, err);
}

// The handler is global to the library, so one installation serves all outputs, even when several
// are opened at once.
void RouteAlsaErrors()
{
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(&AlsaErrorToTrace); });
}

bool SetUp(snd_pcm_t* pcm, const PcmFormat& format, size_t blockBytes, int blocks)
{
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    unsigned rate = static_cast<unsigned>(format.sampleRate);
    // ALSA counts in frames: with a BlockAlign of 4, a block of 1920 bytes is a period of 480
    // frames, and 4 blocks make a buffer of 1920.
    snd_pcm_uframes_t period = blockBytes / static_cast<size_t>(format.BlockAlign());
    snd_pcm_uframes_t buffer = period * static_cast<snd_pcm_uframes_t>(blocks);
    int dir = 0;
    // Each call narrows what the device may still choose, and the first refusal ends the chain.
    // The near variants settle for the closest value on offer; the last call puts the
    // configuration into effect.
    return snd_pcm_hw_params_any(pcm, hw) >= 0 &&
           snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) >= 0 &&
           snd_pcm_hw_params_set_format(pcm, hw,
                                        format.bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE) >= 0 &&
           snd_pcm_hw_params_set_channels(pcm, hw, static_cast<unsigned>(format.channels)) >= 0 &&
           snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, &dir) >= 0 &&
           snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, &dir) >= 0 &&
           snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer) >= 0 && snd_pcm_hw_params(pcm, hw) >= 0;
}
}

std::unique_ptr<AlsaAudioOut> AlsaAudioOut::Open(const PcmFormat& format, size_t blockBytes, int blocks)
{
    RouteAlsaErrors();
    // Keeps SetUp and WriteBlock from dividing by zero, and the period from being 0 frames.
    if (format.BlockAlign() <= 0 || blockBytes < static_cast<size_t>(format.BlockAlign()))
        return nullptr;
    snd_pcm_t* pcm = nullptr;
    int err = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0);
    if (err < 0) {
        vtrace("no sound device: %s\n", snd_strerror(err));
        return nullptr;
    }
    if (!SetUp(pcm, format, blockBytes, blocks)) {
        vtrace("the sound device does not take %d Hz, %d channel(s), %d bits\n", format.sampleRate,
               format.channels, format.bitsPerSample);
        // No object owns the handle yet, so it is closed by hand.
        snd_pcm_close(pcm);
        return nullptr;
    }
    return std::unique_ptr<AlsaAudioOut>(new AlsaAudioOut(pcm, format));
}

AlsaAudioOut::~AlsaAudioOut()
{
    // Drop discards what is still queued; draining would hold the destructor until it had been
    // played.
    snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
}

int AlsaAudioOut::WriteBlock(const uint8_t* bytes, size_t n)
{
    // Bytes short of a whole frame at the end are not played: 1922 bytes at 4 per frame give 480
    // frames.
    const snd_pcm_uframes_t frames = n / static_cast<size_t>(format_.BlockAlign());
    snd_pcm_uframes_t done = 0;
    // Counts errors over the whole block and is not reset by progress: three may be recovered, the
    // fourth gives up.
    int attempts = 0;
    while (done < frames) {
        const snd_pcm_sframes_t written =
            snd_pcm_writei(pcm_, bytes + done * static_cast<size_t>(format_.BlockAlign()), frames - done);
        // The device may take fewer frames than offered; the loop goes on behind them.
        if (written >= 0) {
            done += static_cast<snd_pcm_uframes_t>(written);
            continue;
        }
        // An underrun (the network was late) or a suspend: start again and go on with this block.
        if (++attempts > 3 || snd_pcm_recover(pcm_, static_cast<int>(written), 1) < 0) {
            vtrace("audio write failed: %s\n", snd_strerror(static_cast<int>(written)));
            return -1;
        }
    }
    return 0;
}
