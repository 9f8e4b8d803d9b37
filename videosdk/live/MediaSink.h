#pragma once
extern "C" {
#include <libavcodec/packet.h>
}

// Receives the packets of one stream of a live session, on the session thread.
class MediaSink {
public:
    virtual ~MediaSink() = default;
    virtual void Consume(const AVPacket& packet) = 0;
};
