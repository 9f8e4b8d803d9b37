#pragma once
#include "live/LiveSession.h"
#include "live/MediaSink.h"
#include "window/Presenter.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

struct AVCodecContext;
struct AVFrame;
struct SwsContext;

// Decodes the video of a live session on its thread: reports the first picture to the windows, shows
// every picture in the session's window slots and hands it to the host's picture callback.
class VideoSink : public MediaSink {
public:
    // Results of the still-picture writers.
    static constexpr int kSaveOk = 0;
    static constexpr int kSaveFileFailed = 200;
    static constexpr int kSaveNoPicture = 201;

    ~VideoSink() override;

    int DecodedWidth() const { return width_; }
    int DecodedHeight() const { return height_; }
    // The picture decoded last; null before the first.
    const AVFrame* CurrentPicture() const;

    // The current picture as a 24-bit BMP or as a JPEG (quality clamped to 0..100): 0, 200 when the
    // file cannot be written (a partial file is removed), 201 when there is no picture or no memory.
    int SaveBmp(const char* path);
    int SaveJpeg(int quality, const char* path);

    // Run once, at the first picture (the loading animation ends there).
    void SetFirstPictureHook(std::function<void()> hook) { firstPictureHook_ = std::move(hook); }

protected:
    explicit VideoSink(std::shared_ptr<LiveSession> session);
    bool OpenDecoder();
    void CloseDecoder();
    // Decodes one whole picture and handles every picture that comes out; 0, or -1 on a decoding error.
    int DecodeAndShow(const uint8_t* data, size_t length, int64_t pts);

    std::shared_ptr<LiveSession> session_;

private:
    struct Snapshot;
    void HandlePicture();
    void CreatePresenters(const HWND (&windows)[LiveSession::kWindowSlots]);
    // Deblocking for the pictures after this one, from how this one was shown.
    void ChooseLoopFilter(const AVFrame& frame, bool callbackPicture);
    bool BuildCallbackPicture(int width, int height);
    // Bottom-up BGR24 of the current picture at its size, rows of stride bytes; false without memory.
    bool MakeWorkingPicture(uint8_t* pixels, int stride) const;

    AVCodecContext* context_ = nullptr;
    AVFrame* decoded_ = nullptr;
    AVFrame* current_ = nullptr;
    struct AVPacket* packet_ = nullptr;
    bool hasPicture_ = false;
    int width_ = 0;
    int height_ = 0;
    bool firstPictureReported_ = false;
    std::function<void()> firstPictureHook_;

    // Callback picture: the size asked for (0: decoded size), the size made, the scaler and the pixels.
    int callbackWidth_ = 0;
    int callbackHeight_ = 0;
    int pictureWidth_ = 0;
    int pictureHeight_ = 0;
    SwsContext* callbackScaler_ = nullptr;
    uint8_t* callbackPicture_ = nullptr;

    std::array<std::unique_ptr<Presenter>, LiveSession::kWindowSlots> presenters_;
};
