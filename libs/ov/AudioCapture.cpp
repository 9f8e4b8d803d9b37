/*
 * Opens the ALSA device without blocking and lets a reader thread move samples into the queue,
 * from which take removes them. The mutex covers the queue alone; the handle is set before the
 * thread starts and closed after it has been joined.
 */
#include "AudioCapture.h"

#include "ov.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <vector>

namespace ov {

namespace {
// At most 2 s queued: the recorder drains it every frame.
constexpr size_t kMaxQueued = size_t(AudioCapture::kRate) * AudioCapture::kChannels * 2;
} // namespace

AudioCapture::~AudioCapture()
{
    stop();
}

bool AudioCapture::start(const std::string &pcm)
{
    // Ends an earlier recording first, as assigning to a thread that is still joinable would
    // terminate the process.
    stop();
    snd_pcm_t *h = nullptr;
    if (snd_pcm_open(&h, pcm.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) < 0)
        return false;
    // Allows ALSA to resample to kRate and asks for 200000 µs, that is 0.2 s, of latency.
    if (snd_pcm_set_params(h, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, kChannels, kRate, 1, 200000) < 0 ||
        snd_pcm_start(h) < 0) {
        snd_pcm_close(h);
        return false;
    }
    m_pcm = pcm;
    m_handle = h;
    m_stop.store(false);
    m_thread = std::thread(&AudioCapture::run, this);
    return true;
}

void AudioCapture::stop()
{
    m_stop.store(true);
    // The join must come before the close, because run uses the handle until it returns.
    if (m_thread.joinable())
        m_thread.join();
    if (m_handle) {
        snd_pcm_close(static_cast<snd_pcm_t *>(m_handle));
        m_handle = nullptr;
    }
}

size_t AudioCapture::take(int16_t *dst, size_t frames)
{
    std::lock_guard lock(m_mutex);
    const size_t n = std::min(frames, m_queue.size() / kChannels);
    std::copy_n(m_queue.begin(), n * kChannels, dst);
    m_queue.erase(m_queue.begin(), m_queue.begin() + std::ptrdiff_t(n * kChannels));
    return n;
}

void AudioCapture::run()
{
    auto *h = static_cast<snd_pcm_t *>(m_handle);
    std::vector<int16_t> buf(1024 * kChannels);
    while (!m_stop.load()) {
        // Bounded, so a stop is seen within 100 ms.
        const int ready = snd_pcm_wait(h, 100);
        // A failed wait is passed on as n, so wait and read errors share the recovery below.
        snd_pcm_sframes_t n = ready >= 0 ? snd_pcm_readi(h, buf.data(), buf.size() / kChannels) : ready;
        if (n == -EAGAIN || n == 0)
            continue;
        if (n < 0 && snd_pcm_recover(h, int(n), 1) >= 0) {
            // Recovery from an overrun only prepares the stream; capture has to be started again.
            snd_pcm_start(h);
            continue;
        }
        if (n < 0) {
            ovWriteInfo(3, "audio device %s failed (%s); recording silence", m_pcm.c_str(), snd_strerror(int(n)));
            return;
        }
        std::lock_guard lock(m_mutex);
        m_queue.insert(m_queue.end(), buf.begin(), buf.begin() + n * kChannels);
        // Drops the oldest samples beyond 176400; whole stereo frames go, so left and right stay
        // paired.
        if (m_queue.size() > kMaxQueued)
            m_queue.erase(m_queue.begin(), m_queue.begin() + std::ptrdiff_t(m_queue.size() - kMaxQueued));
    }
}

} // namespace ov
