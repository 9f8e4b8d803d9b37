#pragma once
#include "window/Presenter.h"

#include <vector>

// Presents into a virtual window: each picture goes, as BGRA at the window's set size, to the frame
// tap the host registered for it.
class VirtualPresenter : public Presenter {
public:
    explicit VirtualPresenter(HWND hwnd) : Presenter(hwnd) {}

protected:
    bool BeginFrame(BgraCanvas& canvas) override;
    void EndFrame() override;

private:
    std::vector<uint8_t> pixels_;
    int width_ = 0;
    int height_ = 0;
    VistrelFrameTap tap_ = nullptr;
    void* tapUser_ = nullptr;
};
