#pragma once
#include "vistrel.h"
#include "window/Presenter.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

// Decodes whole recorded pictures and shows them stretched in the playback's window. The picture
// shown last is kept (a reference to the decoder's picture, no copy), so the window can be drawn again.
class PlaybackRenderer {
public:
    explicit PlaybackRenderer(HWND window) : window_(window) {}
    ~PlaybackRenderer();
    PlaybackRenderer(const PlaybackRenderer&) = delete;
    PlaybackRenderer& operator=(const PlaybackRenderer&) = delete;

    // The codec recordings are decoded with.
    static int DefaultCodec();
    // False when no decoder for codecId can be opened.
    bool Open(int codecId);
    // 0, or -1 on a decoding error (the picture is skipped).
    int DecodeAndShow(const uint8_t* data, size_t length);
    // Shows the last picture again; before the first, fills the window with black.
    void Redraw();

private:
    HWND window_;
    AVCodecContext* context_ = nullptr;
    AVFrame* decoded_ = nullptr;
    AVFrame* current_ = nullptr;
    AVPacket* packet_ = nullptr;
    bool hasPicture_ = false;
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<Presenter> presenter_;
};
