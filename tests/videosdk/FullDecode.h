#pragma once
#include "H264Clip.h"

#include <cstring>
#include <deque>

extern "C" {
#include <libavcodec/avcodec.h>
}

// The packets of a clip through a decoder with every default, pictures kept until taken: what the
// library's decoder gives when it leaves nothing out.
class FullDecode {
public:
    FullDecode()
    {
        context_ = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_H264));
        avcodec_open2(context_, context_->codec, nullptr);
    }
    ~FullDecode()
    {
        for (AVFrame* frame : pictures_)
            av_frame_free(&frame);
        avcodec_free_context(&context_);
    }
    FullDecode(const FullDecode&) = delete;
    FullDecode& operator=(const FullDecode&) = delete;

    void Decode(const H264Clip::Packet& p)
    {
        AVPacket* packet = av_packet_alloc();
        packet->data = const_cast<uint8_t*>(p.data.data());
        packet->size = static_cast<int>(p.data.size());
        packet->pts = p.pts;
        avcodec_send_packet(context_, packet);
        packet->data = nullptr;
        av_packet_free(&packet);
        AVFrame* frame = av_frame_alloc();
        while (avcodec_receive_frame(context_, frame) == 0) {
            pictures_.push_back(frame);
            frame = av_frame_alloc();
        }
        av_frame_free(&frame);
    }
    // The oldest picture not yet taken; null when none is waiting. The caller frees it.
    AVFrame* Take()
    {
        if (pictures_.empty())
            return nullptr;
        AVFrame* frame = pictures_.front();
        pictures_.pop_front();
        return frame;
    }

    // Equal yuv420p pictures, byte for byte.
    static bool SamePlanes(const AVFrame& a, const AVFrame& b)
    {
        if (a.width != b.width || a.height != b.height || a.format != AV_PIX_FMT_YUV420P || b.format != a.format)
            return false;
        for (int plane = 0; plane < 3; ++plane) {
            const int rows = plane == 0 ? a.height : (a.height + 1) / 2;
            const int bytes = plane == 0 ? a.width : (a.width + 1) / 2;
            for (int y = 0; y < rows; ++y)
                if (std::memcmp(a.data[plane] + static_cast<ptrdiff_t>(y) * a.linesize[plane],
                                b.data[plane] + static_cast<ptrdiff_t>(y) * b.linesize[plane],
                                static_cast<size_t>(bytes)))
                    return false;
        }
        return true;
    }

private:
    AVCodecContext* context_ = nullptr;
    std::deque<AVFrame*> pictures_;
};
