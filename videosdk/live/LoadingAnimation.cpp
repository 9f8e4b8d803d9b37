/*
 * Decodes a GIF held in memory into BGRA frames once, at construction, and plays them in a
 * session's windows. libavformat reads the bytes through ReadMemory, the decoder yields pictures
 * and the scaler converts their pixel format. Start queues the first Draw; each Draw copies the
 * window slots, matches the presenters to them, paints, picks the next frame and queues itself
 * again. The queued task holds a bare pointer to the object, which is why the destructor calls
 * Stop. When decoding fails the frame list is empty and Start queues nothing.
 */
#include "live/LoadingAnimation.h"

#include "common/TraceSink.h"
#include "live/LoadingGifData.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

namespace {
// Borrows the bytes, which must outlive the decoding. pos never passes the end, so the subtraction
// in ReadMemory cannot wrap.
struct MemoryReader {
    std::span<const uint8_t> data;
    size_t pos = 0;
};

// A 10000-byte GIF read through the 4096-byte buffer comes as 4096, 4096 and 1808 bytes, then
// AVERROR_EOF; libavformat expects that code at the end, not 0.
int ReadMemory(void* opaque, uint8_t* buffer, int size)
{
    auto* reader = static_cast<MemoryReader*>(opaque);
    const size_t left = reader->data.size() - reader->pos;
    if (left == 0)
        return AVERROR_EOF;
    const size_t n = std::min(left, static_cast<size_t>(size));
    std::memcpy(buffer, reader->data.data() + reader->pos, n);
    reader->pos += n;
    return static_cast<int>(n);
}

struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct IoCloser {
    void operator()(AVIOContext* io) const
    {
        // Frees the buffer the context holds now, since libavformat may have replaced the one
        // passed in; avio_context_free does not free it.
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
struct CodecCloser {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameCloser {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketCloser {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerCloser {
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};
}

std::span<const uint8_t> LoadingAnimation::BuiltInGif()
{
    return {kLoadingGifData, kLoadingGifSize};
}

bool LoadingAnimation::DecodeGif(std::span<const uint8_t> gif, Image& image)
{
    image = Image{};
    MemoryReader reader{gif, 0};
    constexpr int kIoBufferSize = 4096;
    auto* ioBuffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
    if (!ioBuffer)
        return false;
    std::unique_ptr<AVIOContext, IoCloser> io(
        avio_alloc_context(ioBuffer, kIoBufferSize, 0, &reader, &ReadMemory, nullptr, nullptr));
    if (!io) {
        // The buffer belongs to the context only once that exists, so here it is freed by hand.
        av_free(ioBuffer);
        return false;
    }
    AVFormatContext* rawFormat = avformat_alloc_context();
    if (!rawFormat)
        return false;
    rawFormat->pb = io.get();
    // Tells libavformat that the I/O context is the caller's, so closing the input leaves it to
    // IoCloser. io is declared before format and is therefore destroyed after it.
    rawFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (avformat_open_input(&rawFormat, nullptr, av_find_input_format("gif"), nullptr) < 0)
        return false; // the context is freed on failure
    std::unique_ptr<AVFormatContext, FormatCloser> format(rawFormat);
    if (format->nb_streams < 1)
        return false;
    const AVStream* stream = format->streams[0];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return false;
    std::unique_ptr<AVCodecContext, CodecCloser> decoder(avcodec_alloc_context3(codec));
    std::unique_ptr<AVFrame, FrameCloser> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketCloser> packet(av_packet_alloc());
    if (!decoder || !frame || !packet || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return false;
    std::unique_ptr<SwsContext, ScalerCloser> scaler;

    // Takes every picture the decoder has ready and gives each the delay of the packet just sent.
    // The first picture fixes the image size; a later one of another size fails the decode.
    auto takeFrames = [&](int delay) {
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            if (image.width == 0) {
                image.width = frame->width;
                image.height = frame->height;
            }
            if (frame->width != image.width || frame->height != image.height)
                return false;
            // sws_getCachedContext returns the old context or frees it and makes a new one, so
            // ownership is released to it first; keeping it would free the context twice.
            scaler.reset(sws_getCachedContext(scaler.release(), frame->width, frame->height,
                                              static_cast<AVPixelFormat>(frame->format), image.width, image.height,
                                              AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr));
            if (!scaler)
                return false;
            Frame out;
            out.delay = delay;
            // Rows have no padding: 100 by 50 pixels take 20000 bytes, 400 per row.
            out.bgra.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4);
            uint8_t* dst[4] = {out.bgra.data(), nullptr, nullptr, nullptr};
            int dstStrides[4] = {image.width * 4, 0, 0, 0};
            sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, dst, dstStrides);
            image.frames.push_back(std::move(out));
        }
        return true;
    };

    while (av_read_frame(format.get(), packet.get()) >= 0) {
        // Converts to hundredths of a second: a duration of 250 in a time base of 1/1000 becomes
        // 25.
        const int delay = static_cast<int>(av_rescale_q(packet->duration, stream->time_base, AVRational{1, 100}));
        const bool sent = avcodec_send_packet(decoder.get(), packet.get()) >= 0;
        av_packet_unref(packet.get());
        // A packet the decoder refuses is skipped and does not fail the whole GIF.
        if (sent && !takeFrames(delay))
            return false;
    }
    // A null packet makes the decoder hand over the pictures it still holds; no packet goes with
    // them, so their delay is 0.
    avcodec_send_packet(decoder.get(), nullptr);
    takeFrames(0);
    return !image.frames.empty() && image.width > 0 && image.height > 0;
}

LoadingAnimation::LoadingAnimation(std::shared_ptr<LiveSession> session, SessionScheduler& scheduler)
    : session_(std::move(session)), scheduler_(scheduler)
{
    if (!DecodeGif(BuiltInGif(), image_)) {
        vtrace("The loading animation cannot be decoded.\n");
        // A failed decode can leave some frames behind; Start relies on an empty list.
        image_ = Image{};
    }
}

LoadingAnimation::~LoadingAnimation()
{
    Stop();
}

void LoadingAnimation::Start()
{
    if (image_.frames.empty())
        return; // the windows stay unpainted until the first picture
    scheduler_.RescheduleDelayedTask(task_, kFirstDraw, [this] { Draw(); });
}

void LoadingAnimation::Stop()
{
    scheduler_.UnscheduleDelayedTask(task_);
    for (auto& presenter : presenters_)
        presenter.reset();
}

void LoadingAnimation::Draw()
{
    // The token named the task now running, so it is cleared before the next one is queued.
    task_ = 0;
    HWND windows[LiveSession::kWindowSlots];
    {
        // Copied under the lock so that creating presenters and painting happen without it.
        std::lock_guard lock(LiveSession::LiveLock());
        std::copy(std::begin(session_->windows), std::end(session_->windows), windows);
    }
    const Frame& frame = image_.frames[active_];
    for (int i = 0; i < LiveSession::kWindowSlots; ++i) {
        if (windows[i] == 0) {
            presenters_[i].reset();
            continue;
        }
        // A slot whose window changed gets a new presenter, and one whose creation failed is tried
        // again at the next draw.
        if (!presenters_[i] || presenters_[i]->Window() != windows[i])
            presenters_[i] = Presenter::Create(windows[i]);
        if (presenters_[i])
            presenters_[i]->ShowImage(frame.bgra.data(), image_.width, image_.height, image_.width * 4);
    }
    // The frame drawn next is selected now; the wait is the delay of the one after it.
    const size_t n = counter_;
    active_ = n;
    // Wraps to stay a valid index: with three frames it goes 1, 2, 0, and with a single frame it
    // stays 0.
    counter_ = n + 1 == image_.frames.size() ? 0 : n + 1;
    const auto delay = std::chrono::milliseconds(static_cast<int64_t>(image_.frames[counter_].delay) * 10);
    scheduler_.RescheduleDelayedTask(task_, delay, [this] { Draw(); });
}
