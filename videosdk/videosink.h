#pragma once
#include "livesession.h"
#include "mediasink.h"

#include <memory>

struct AVCodecContext;
struct AVCodecParameters;
struct AVFrame;

// A sink that decodes the video of a live session and reports its first picture to the windows.
class VideoSink : public MediaSink {
public:
    ~VideoSink() override;

    int DecodedWidth() const { return width_; }
    int DecodedHeight() const { return height_; }

protected:
    explicit VideoSink(std::shared_ptr<LiveSession> session);
    bool OpenDecoder(const AVCodecParameters* codecpar);
    void CloseDecoder();
    // Decodes one packet and handles every picture it completes; 0, or -1 on a decoding error.
    int DecodeAndShow(const AVPacket& packet);

    std::shared_ptr<LiveSession> session_;

private:
    AVCodecContext* context_ = nullptr;
    AVFrame* frame_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool firstPictureReported_ = false;
};
