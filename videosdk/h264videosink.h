#pragma once
#include "livesession.h"
#include "mediasink.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

struct AVCodecContext;
struct AVCodecParameters;
struct AVFrame;

// The H.264 stream of a live session: keeps the time of the last frame for the receive time-out,
// decodes and reports the first picture to the session's windows.
class H264VideoSink : public MediaSink {
public:
    // Null when the decoder cannot be opened; the session then goes on without video.
    static std::unique_ptr<H264VideoSink> createNew(std::shared_ptr<LiveSession> session,
                                                    const AVCodecParameters* codecpar);
    ~H264VideoSink() override;

    void Consume(const AVPacket& packet) override;

    // Monotonic seconds of the last NAL unit received; 0 before the first.
    int64_t LastFrameTime() const { return lastFrameTime_; }
    int DecodedWidth() const { return width_; }
    int DecodedHeight() const { return height_; }

    // Calls fn for every NAL unit of an Annex B buffer, without its start code.
    static void SplitNalUnits(const uint8_t* data, size_t size,
                              const std::function<void(const uint8_t* nal, size_t length)>& fn);
    static int64_t NowSeconds();

private:
    explicit H264VideoSink(std::shared_ptr<LiveSession> session);
    bool OpenDecoder(const AVCodecParameters* codecpar);
    void CloseDecoder();
    int DecodeAndShow(const AVPacket& packet);

    std::shared_ptr<LiveSession> session_;
    AVCodecContext* context_ = nullptr;
    AVFrame* frame_ = nullptr;
    int64_t lastFrameTime_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool firstPictureReported_ = false;
};
