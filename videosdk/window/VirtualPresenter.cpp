/*
 * Lends its own pixel buffer as the canvas, then passes that buffer to the tap callback, using the
 * size and tap that the last successful BeginFrame stored.
 */
#include "window/VirtualPresenter.h"

#include "window/HostWindowRegistry.h"

bool VirtualPresenter::BeginFrame(BgraCanvas& canvas)
{
    HostWindowRegistry::WindowInfo info;
    if (!HostWindowRegistry::Instance().GetWindowInfo(Window(), info) || !info.tap || info.width <= 0 ||
        info.height <= 0)
        return false;
    tap_ = info.tap;
    tapUser_ = info.tapUser;
    // Widened before multiplying, so the product is not formed in int; 1920 x 1080 gives 8294400
    // bytes.
    const size_t size = static_cast<size_t>(info.width) * static_cast<size_t>(info.height) * 4;
    if (pixels_.size() != size)
        pixels_.assign(size, 0); // only when the window's size changed
    width_ = info.width;
    height_ = info.height;
    canvas = BgraCanvas{pixels_.data(), width_, height_, width_ * 4};
    return true;
}

void VirtualPresenter::EndFrame()
{
    if (tap_)
        tap_(Window(), pixels_.data(), width_, height_, width_ * 4, tapUser_);
}
