#pragma once
// Reads one ALSA capture device on its own thread into a bounded queue of
// 16-bit stereo samples at kRate. A device that fails mid-recording is logged
// once and then delivers nothing; the recorder fills the gap with silence.
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace ov {

class AudioCapture {
public:
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;

    AudioCapture() = default;
    ~AudioCapture();
    AudioCapture(const AudioCapture &) = delete;
    AudioCapture &operator=(const AudioCapture &) = delete;

    // Opens pcm and starts reading; false when it cannot be opened.
    bool start(const std::string &pcm);
    void stop();
    // Moves up to frames sample frames (interleaved) into dst; returns the count.
    size_t take(int16_t *dst, size_t frames);

private:
    void run();

    std::string m_pcm;
    void *m_handle = nullptr; // snd_pcm_t, closed by stop()
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::deque<int16_t> m_queue;
};

} // namespace ov
