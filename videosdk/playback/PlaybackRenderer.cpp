/*
 * Decodes recorded pictures with libavcodec and passes each to a presenter for the window. Open
 * has to succeed before pictures are decoded. One frame receives from the decoder while a second
 * keeps the picture shown last, which Redraw uses. The presenter is built on first need and again
 * whenever the picture size changes.
 */
#include "playback/PlaybackRenderer.h"

#include "common/TraceSink.h"
#include "window/HostWindowRegistry.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

PlaybackRenderer::~PlaybackRenderer()
{
    // The libavcodec free calls accept null pointers, so an object whose Open failed halfway or
    // never ran is destroyed the same way.
    av_packet_free(&packet_);
    av_frame_free(&decoded_);
    av_frame_free(&current_);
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
    decoded_ = av_frame_alloc();
    current_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!context_ || !decoded_ || !current_ || !packet_)
        return false;
    return avcodec_open2(context_, codec, nullptr) >= 0;
}

int PlaybackRenderer::DecodeAndShow(const uint8_t* data, size_t length)
{
    if (!context_ || !data || length == 0)
        return -1;
    // The packet only borrows the caller's bytes. It carries no buffer reference, so the decoder
    // copies what it has to keep.
    packet_->data = const_cast<uint8_t*>(data);
    packet_->size = static_cast<int>(length);
    if (avcodec_send_packet(context_, packet_) < 0) {
        vtrace("Error while decoding frame\n");
        return -1;
    }
    // One packet may yield no picture or several, so the decoder is drained; no picture still
    // counts as success.
    while (avcodec_receive_frame(context_, decoded_) == 0) {
        // The receiving frame is emptied by every call; the picture shown lives on in its own.
        av_frame_unref(current_);
        av_frame_move_ref(current_, decoded_);
        hasPicture_ = true;
        // The size starts at 0 by 0, so the first picture always announces its size.
        if (current_->width != width_ || current_->height != height_) {
            width_ = current_->width;
            height_ = current_->height;
            HostWindowRegistry::Instance().SendMessage(window_, VISTREL_MSG_PICTURE_SIZE,
                                                       static_cast<uintptr_t>(width_), static_cast<intptr_t>(height_));
            if (window_)
                presenter_ = Presenter::Create(window_);
        }
        if (presenter_)
            presenter_->ShowFrame(*current_);
    }
    return 0;
}

void PlaybackRenderer::Redraw()
{
    if (hasPicture_) {
        if (presenter_)
            presenter_->ShowFrame(*current_);
        return;
    }
    // Built here for the fill; the first picture builds it again at its size.
    if (!presenter_ && window_)
        presenter_ = Presenter::Create(window_);
    if (presenter_)
        presenter_->ShowBlack();
}
