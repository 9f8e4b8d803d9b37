/*
 * Feeds H.264 packets of a live session to an FFmpeg decoder, notes the size of the latest picture
 * and tells the session's windows once when the first one is decoded. OpenDecoder must succeed
 * before DecodeAndShow is used; the destructor frees the decoder.
 */
#include "videosink.h"

#include "livesessionregistry.h"
#include "tracesink.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

VideoSink::VideoSink(std::shared_ptr<LiveSession> session) : session_(std::move(session)) {}

VideoSink::~VideoSink()
{
    CloseDecoder();
}

// On failure, whatever was already allocated stays in the members for CloseDecoder to free.
bool VideoSink::OpenDecoder(const AVCodecParameters* codecpar)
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

// Both FFmpeg calls accept null and set the pointer to null, so this may run twice or after a
// failed open.
void VideoSink::CloseDecoder()
{
    av_frame_free(&frame_);
    avcodec_free_context(&context_);
}

int VideoSink::DecodeAndShow(const AVPacket& packet)
{
    if (!context_ || avcodec_send_packet(context_, &packet) < 0) {
        vtrace("Error while decoding frame\n");
        return -1;
    }
    // A packet may complete no picture or several, so the decoder is drained until it asks for
    // more input (EAGAIN).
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
