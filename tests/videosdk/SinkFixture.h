#pragma once
#include "H264Clip.h"
#include "MessageLog.h"
#include "live/H264VideoSink.h"
#include "live/LiveSession.h"

#include <memory>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

// A live session record and an H.264 sink fed with Annex B packets on the calling thread, as the
// session thread does, with no RTSP in between.
struct SinkFixture {
    std::shared_ptr<LiveSession> session = std::make_shared<LiveSession>();
    std::unique_ptr<H264VideoSink> sink;

    explicit SinkFixture(std::unique_ptr<LiveRecorder> recorder = nullptr, const AVCodecParameters* par = nullptr)
    {
        session->handle = 4242;
        sink = H264VideoSink::createNew(session, par, AVRational{1, 90000}, std::move(recorder));
    }

    void Feed(const H264Clip& clip) { Feed(clip.packets); }
    void Feed(const std::vector<H264Clip::Packet>& packets)
    {
        AVPacket* packet = av_packet_alloc();
        for (const auto& p : packets) {
            packet->data = const_cast<uint8_t*>(p.data.data());
            packet->size = static_cast<int>(p.data.size());
            packet->pts = p.pts;
            sink->Consume(*packet);
        }
        packet->data = nullptr;
        packet->size = 0;
        av_packet_free(&packet);
    }

    template <typename Fn>
    void Edit(Fn&& fn)
    {
        std::lock_guard lock(LiveSession::LiveLock());
        fn(*session);
    }
};

// The pictures a callback received.
struct CallbackLog {
    struct Call {
        int width;
        int height;
        std::vector<uint8_t> bgr;
        int errorFlags;
    };
    const VideoSink* sink = nullptr;
    std::vector<Call> calls;

    static void Callback(int, const unsigned char* bgr, int width, int height, void* user)
    {
        auto* log = static_cast<CallbackLog*>(user);
        const AVFrame* picture = log->sink ? log->sink->CurrentPicture() : nullptr;
        log->calls.push_back({width, height, std::vector<uint8_t>(bgr, bgr + static_cast<size_t>(width) * height * 3),
                              picture ? picture->decode_error_flags : -1});
    }
    // R, G, B at (x, y) counted from the buffer's first row.
    static std::array<uint8_t, 3> At(const Call& call, int x, int row)
    {
        const uint8_t* p = call.bgr.data() + (static_cast<size_t>(row) * call.width + x) * 3;
        return {p[2], p[1], p[0]};
    }
};
