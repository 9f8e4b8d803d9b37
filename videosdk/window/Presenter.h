#pragma once
#include "vistrel.h"
#include "window/Yuv420ToBgra.h"

#include <cstdint>
#include <memory>

struct AVFrame;
struct SwsContext;

// Draws pictures into one host window. Owned and used by one thread (the one presenting), which
// builds it when the window's slot or the picture size changes; nothing is allocated per picture.
class Presenter {
public:
    static constexpr int kSmallImageSize = 48;

    // An X11 presenter for a window bound to an X11 window, else a virtual one; null when the window
    // is unknown or its display cannot be reached.
    static std::unique_ptr<Presenter> Create(HWND hwnd);
    virtual ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    HWND Window() const { return hwnd_; }

    // The whole picture stretched to the window.
    void ShowFrame(const AVFrame& frame);
    // A window-sized part of the picture from (x, y) at 1:1. A part not wholly inside the picture
    // draws nothing, so the window keeps what it shows.
    void ShowFrameAt(const AVFrame& frame, int x, int y);
    // Black, with the image centred at its own size, or at 48 x 48 when the window is smaller.
    void ShowImage(const uint8_t* bgra, int width, int height, int stride);
    // The whole window opaque black.
    void ShowBlack();

    // The size the whole picture had on the window at the last ShowFrame or ShowFrameAt: the window's
    // size when stretched, the picture's own size when a part was shown at 1:1; 0 when nothing was drawn.
    int ShownWidth() const { return shownWidth_; }
    int ShownHeight() const { return shownHeight_; }

protected:
    explicit Presenter(HWND hwnd) : hwnd_(hwnd) {}
    // The window's canvas for the next picture; false when nothing is to be drawn now.
    virtual bool BeginFrame(BgraCanvas& canvas) = 0;
    // Puts the canvas on the window.
    virtual void EndFrame() = 0;

private:
    static void FillBlack(const BgraCanvas& canvas);
    bool Convert(const AVFrame& frame, int x, int y, int width, int height, const BgraCanvas& canvas);

    HWND hwnd_;
    SwsContext* scaler_ = nullptr;
    int shownWidth_ = 0;
    int shownHeight_ = 0;
};
