#include "h264videosink.h"

#include "livesessionregistry.h"
#include "tracesink.h"

#include <chrono>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

std::unique_ptr<H264VideoSink> H264VideoSink::createNew(std::shared_ptr<LiveSession> session,
                                                        const AVCodecParameters* codecpar)
{
    std::unique_ptr<H264VideoSink> sink(new H264VideoSink(std::move(session)));
    if (!sink->OpenDecoder(codecpar)) {
        vtrace("could not open codec\n");
        return nullptr;
    }
    return sink;
}

H264VideoSink::H264VideoSink(std::shared_ptr<LiveSession> session) : session_(std::move(session)) {}

H264VideoSink::~H264VideoSink()
{
    CloseDecoder();
}

bool H264VideoSink::OpenDecoder(const AVCodecParameters* codecpar)
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!codec)
        return false;
    context_ = avcodec_alloc_context3(codec);
    frame_ = av_frame_alloc();
    if (!context_ || !frame_)
        return false;
    // The SDP's parameter sets arrive as extradata.
    if (codecpar && avcodec_parameters_to_context(context_, codecpar) < 0)
        return false;
    return avcodec_open2(context_, codec, nullptr) >= 0;
}

void H264VideoSink::CloseDecoder()
{
    av_frame_free(&frame_);
    avcodec_free_context(&context_);
}

int64_t H264VideoSink::NowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void H264VideoSink::SplitNalUnits(const uint8_t* data, size_t size,
                                  const std::function<void(const uint8_t*, size_t)>& fn)
{
    // Position of the next 00 00 01 from 'from', or size.
    auto findStartCode = [&](size_t from) {
        for (size_t i = from; i + 3 <= size; ++i)
            if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1)
                return i;
        return size;
    };
    size_t pos = findStartCode(0);
    if (pos == size) {
        if (size > 0)
            fn(data, size);
        return;
    }
    while (pos < size) {
        size_t begin = pos + 3;
        size_t next = findStartCode(begin);
        // A unit never ends in a zero byte: zeros before the next code belong to it (4-byte codes).
        size_t end = next;
        while (end > begin && data[end - 1] == 0)
            --end;
        if (end > begin)
            fn(data + begin, end - begin);
        pos = next;
    }
}

void H264VideoSink::Consume(const AVPacket& packet)
{
    SplitNalUnits(packet.data, static_cast<size_t>(packet.size),
                  [this](const uint8_t*, size_t) { lastFrameTime_ = NowSeconds(); });
    DecodeAndShow(packet);
}

int H264VideoSink::DecodeAndShow(const AVPacket& packet)
{
    if (avcodec_send_packet(context_, &packet) < 0) {
        vtrace("Error while decoding frame\n");
        return -1;
    }
    for (;;) {
        int ret = avcodec_receive_frame(context_, frame_);
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return 0;
        if (ret < 0) {
            vtrace("Error while decoding frame\n");
            return -1;
        }
        width_ = frame_->width;
        height_ = frame_->height;
        if (!firstPictureReported_) {
            firstPictureReported_ = true;
            LiveSessionRegistry::NotifySessionWindows(*session_, VISTREL_STATUS_FIRST_PICTURE);
        }
        av_frame_unref(frame_);
    }
}
