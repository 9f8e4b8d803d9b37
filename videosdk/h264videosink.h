#pragma once
#include "videosink.h"

#include <cstdint>
#include <functional>
#include <memory>

// The H.264 stream of a live session: splits packets into NAL units, keeps the time of the last one
// for the receive time-out, and decodes.
class H264VideoSink : public VideoSink {
public:
    // Null when the decoder cannot be opened; the session then goes on without video.
    static std::unique_ptr<H264VideoSink> createNew(std::shared_ptr<LiveSession> session,
                                                    const AVCodecParameters* codecpar);

    void Consume(const AVPacket& packet) override;

    // Monotonic seconds of the last NAL unit received; 0 before the first.
    int64_t LastFrameTime() const { return lastFrameTime_; }

    // Calls fn for every NAL unit of an Annex B buffer, without its start code.
    static void SplitNalUnits(const uint8_t* data, size_t size,
                              const std::function<void(const uint8_t* nal, size_t length)>& fn);
    static int64_t NowSeconds();

private:
    using VideoSink::VideoSink;

    int64_t lastFrameTime_ = 0;
};
