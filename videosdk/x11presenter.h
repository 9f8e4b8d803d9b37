#pragma once
#include "presenter.h"
#include "x11connection.h"

#include <memory>

// Presents into an X11 window over the presenting thread's own connection: the picture is converted
// to BGRA at the window's size and put with MIT-SHM, or with plain XPutImage when the server has no
// MIT-SHM. No picture waits for a reply: the window's size and mapping follow its structure events
// (read once from the server at the start), and a shared image is written again only after the server
// reported the previous put complete. A window the server reports errors for, or that its host
// destroyed, is not drawn again.
class X11Presenter : public Presenter {
public:
    static std::unique_ptr<Presenter> Create(HWND hwnd, unsigned long x11Window);
    ~X11Presenter() override;

protected:
    bool BeginFrame(BgraCanvas& canvas) override;
    void EndFrame() override;

private:
    X11Presenter(HWND hwnd, std::shared_ptr<X11Connection> connection, unsigned long x11Window);
    void ReadEvents();
    bool WaitForPut();
    bool MakeImage(int width, int height);
    void FreeImage();
    void Fail();

    std::shared_ptr<X11Connection> connection_;
    unsigned long window_;
    void* gc_ = nullptr;
    void* image_ = nullptr; // XImage
    struct Shm;
    std::unique_ptr<Shm> shm_;
    bool failed_ = false;
    const X11Connection::WindowState* state_ = nullptr; // once watched
    bool putPending_ = false;
};
