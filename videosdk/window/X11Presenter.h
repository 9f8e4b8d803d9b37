#pragma once
#include "window/Presenter.h"
#include "window/X11Connection.h"

#include <memory>

// Presents into an X11 window over the presenting thread's own connection: the picture is converted
// to BGRA at the window's size (read from the server for every picture) and put with MIT-SHM, or with
// plain XPutImage when the server has no MIT-SHM. A window the server reports errors for (destroyed by
// its host, for one) is not drawn again.
class X11Presenter : public Presenter {
public:
    static std::unique_ptr<Presenter> Create(HWND hwnd, unsigned long x11Window);
    ~X11Presenter() override;

protected:
    bool BeginFrame(BgraCanvas& canvas) override;
    void EndFrame() override;

private:
    X11Presenter(HWND hwnd, std::shared_ptr<X11Connection> connection, unsigned long x11Window);
    bool MakeImage(int width, int height, int depth, void* visual);
    void FreeImage();
    void Fail();

    std::shared_ptr<X11Connection> connection_;
    unsigned long window_;
    void* gc_ = nullptr;
    void* image_ = nullptr; // XImage
    struct Shm;
    std::unique_ptr<Shm> shm_;
    bool failed_ = false;
    uint64_t errorsBefore_ = 0;
};
