#include "playback/PlaybackRenderer.h"

#include "common/TraceSink.h"
#include "window/HostWindowRegistry.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

PlaybackRenderer::~PlaybackRenderer()
{
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&context_);
}

int PlaybackRenderer::DefaultCodec()
{
    return AV_CODEC_ID_H264;
}

bool PlaybackRenderer::Open(int codecId)
{
    const AVCodec* codec = avcodec_find_decoder(static_cast<AVCodecID>(codecId));
    if (!codec)
        return false;
    context_ = avcodec_alloc_context3(codec);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!context_ || !frame_ || !packet_)
        return false;
    return avcodec_open2(context_, codec, nullptr) >= 0;
}

int PlaybackRenderer::DecodeAndShow(const uint8_t* data, size_t length)
{
    if (!context_ || !data || length == 0)
        return -1;
    packet_->data = const_cast<uint8_t*>(data);
    packet_->size = static_cast<int>(length);
    if (avcodec_send_packet(context_, packet_) < 0) {
        vtrace("Error while decoding frame\n");
        return -1;
    }
    while (avcodec_receive_frame(context_, frame_) == 0) {
        hasPicture_ = true;
        if (frame_->width != width_ || frame_->height != height_) {
            width_ = frame_->width;
            height_ = frame_->height;
            HostWindowRegistry::Instance().SendMessage(window_, VISTREL_MSG_PICTURE_SIZE,
                                                       static_cast<uintptr_t>(width_), static_cast<intptr_t>(height_));
            if (window_)
                presenter_ = Presenter::Create(window_);
        }
        Show();
    }
    return 0;
}

void PlaybackRenderer::Redraw()
{
    if (hasPicture_)
        Show();
}

void PlaybackRenderer::Show()
{
    if (presenter_)
        presenter_->ShowFrame(*frame_);
}
