#pragma once
// Decoding a whole clip up front, for benches that time what happens to decoded pictures.

#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace benchdecode {

// Every picture of the clip's first stream (H.264), at most limit of them; the caller frees them.
inline std::vector<AVFrame*> DecodeAll(const std::string& path, size_t limit = 100000)
{
    std::vector<AVFrame*> frames;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return frames;
    avformat_find_stream_info(format, nullptr);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context, format->streams[0]->codecpar);
    avcodec_open2(context, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    auto drain = [&] {
        while (frames.size() < limit) {
            AVFrame* frame = av_frame_alloc();
            if (avcodec_receive_frame(context, frame) != 0) {
                av_frame_free(&frame);
                return;
            }
            frames.push_back(frame);
        }
    };
    while (frames.size() < limit && av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == 0 && avcodec_send_packet(context, packet) >= 0)
            drain();
        av_packet_unref(packet);
    }
    avcodec_send_packet(context, nullptr);
    drain();
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
    return frames;
}

inline void FreeAll(std::vector<AVFrame*>& frames)
{
    for (AVFrame*& frame : frames)
        av_frame_free(&frame);
    frames.clear();
}

}  // namespace benchdecode
