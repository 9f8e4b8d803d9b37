#pragma once
#include "live/AudioOut.h"
#include "live/MediaSink.h"
#include "live/PcmFormat.h"
#include "live/PcmRingBuffer.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct AVCodecParameters;

// G.711 µ-law byte to a 16-bit linear sample.
int16_t MuLawToLinear(uint8_t byte);

// The audio stream of a live session ("PCMU", "L16" or "L8"): payloads are converted to the output
// format into a 250 ms ring, and a thread of its own plays the ring in 1000-byte blocks, silence when
// it is empty. Nothing is played before the first payload. Not synchronised with the video.
class PCMAudioSink : public MediaSink {
public:
    enum Mode { kL8 = 0, kL16 = 1, kPcmu = 2 };
    static constexpr size_t kBlockBytes = 1000;
    static constexpr int kBlocks = 4;
    static constexpr std::chrono::milliseconds kStopWait{2000};

    // Null for any other codec or a stream without a sample rate.
    static std::unique_ptr<PCMAudioSink> createNew(const AVCodecParameters* codecpar);
    // The same with the output given (tests); a null output plays nothing.
    static std::unique_ptr<PCMAudioSink> createNew(const AVCodecParameters* codecpar,
                                                   std::unique_ptr<AudioOut> out);
    ~PCMAudioSink() override;
    PCMAudioSink(const PCMAudioSink&) = delete;
    PCMAudioSink& operator=(const PCMAudioSink&) = delete;

    void Consume(const AVPacket& packet) override;
    void afterGettingFrame(const uint8_t* payload, size_t size);

    const PcmFormat& Format() const { return format_; }
    Mode PayloadMode() const { return mode_; }
    size_t RingCapacity() const;

private:
    // Shared with the audio thread, which may outlive the sink when its output hangs.
    struct Shared {
        PcmRingBuffer ring;
        std::unique_ptr<AudioOut> out;
        uint8_t silence = 0;
        std::mutex mutex;
        std::condition_variable wake;
        bool playing = false;
        bool quit = false;
        bool done = false;
    };

    PCMAudioSink(Mode mode, const PcmFormat& format);
    static void DSoundThread(std::shared_ptr<Shared> shared);

    Mode mode_;
    PcmFormat format_;
    std::shared_ptr<Shared> shared_;
    std::vector<uint8_t> conversion_;
    std::thread thread_;
};
