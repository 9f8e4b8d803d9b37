/*
 * Feeds the packets of a live H.264 stream to the decoder and notes when data last arrived.
 * createNew hands out a sink only once its decoder is open; Consume then walks the packet's NAL
 * units to stamp the time and passes the whole packet on to DecodeAndShow.
 */
#include "h264videosink.h"

#include "tracesink.h"

#include <chrono>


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

// The steady clock keeps time-outs unaffected by changes of the system time.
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
    // Without a start code the whole buffer counts as one unit; an empty buffer gives no call.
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
    // The time moves once per unit found, so a packet holding none leaves the receive time-out
    // running.
    SplitNalUnits(packet.data, static_cast<size_t>(packet.size),
                  [this](const uint8_t*, size_t) { lastFrameTime_ = NowSeconds(); });
    DecodeAndShow(packet);
}
