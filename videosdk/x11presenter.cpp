/*
 * Drawing takes two steps: BeginFrame hands out a canvas laid over the image's own pixels, and
 * EndFrame sends that image to the window, so EndFrame needs the gc_ and image_ that a successful
 * BeginFrame leaves behind. The first BeginFrame also starts watching the window and checks its
 * visual. X errors arrive late, so ReadEvents collects them on a later frame and sets failed_,
 * which is not cleared again. putPending_ carries over between frames: while it is set the server
 * may still be reading the shared segment, and the pixels must not be written or freed.
 */
#include "x11presenter.h"

#include "tracesink.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

// attached is set only once a round trip has shown that the server accepted the segment.
// info.shmseg is the id under which completions and errors are looked up.
struct X11Presenter::Shm {
    XShmSegmentInfo info{};
    bool attached = false;
};

namespace {
XImage* AsImage(void* image)
{
    return static_cast<XImage*>(image);
}
}

std::unique_ptr<Presenter> X11Presenter::Create(HWND hwnd, unsigned long x11Window)
{
    auto connection = X11Connection::ForCurrentThread();
    if (!connection)
        return nullptr;
    // The constructor is private, so std::make_unique cannot reach it. The window is first
    // examined in BeginFrame.
    return std::unique_ptr<Presenter>(new X11Presenter(hwnd, std::move(connection), x11Window));
}

X11Presenter::X11Presenter(HWND hwnd, std::shared_ptr<X11Connection> connection, unsigned long x11Window)
    : Presenter(hwnd), connection_(std::move(connection)), window_(x11Window)
{
}

X11Presenter::~X11Presenter()
{
    FreeImage();
    // Over a lost connection only local memory is released.
    if (gc_ && !connection_->Lost())
        XFreeGC(connection_->Get(), static_cast<GC>(gc_));
    if (state_)
        connection_->Unwatch(window_);
    // Waits until the server has handled the requests above; False keeps events that are still
    // queued.
    if (!connection_->Lost())
        XSync(connection_->Get(), False);
}

void X11Presenter::Fail()
{
    failed_ = true;
    vtrace("X11 error on window 0x%lx; it is no longer drawn.\n", window_);
}

void X11Presenter::FreeImage()
{
    Display* display = connection_->Get();
    if (shm_) {
        // The server must let go of the segment before it is unmapped here, hence the round trip
        // after the detach. A completion still recorded for this segment is then taken out, as
        // nobody will ask for it later.
        if (shm_->attached && !connection_->Lost()) {
            XShmDetach(display, &shm_->info);
            XSync(display, False);
            connection_->ReadEvents();
            connection_->TakeCompletion(shm_->info.shmseg);
        }
        // The address stays null when shmget failed, and shmat reports its own failure as -1;
        // neither may be passed to shmdt.
        if (shm_->info.shmaddr && shm_->info.shmaddr != reinterpret_cast<char*>(-1))
            shmdt(shm_->info.shmaddr);
        shm_.reset();
    }
    if (image_)
        XDestroyImage(AsImage(image_)); // frees plain pixel memory; an MIT-SHM image owns none
    image_ = nullptr;
    putPending_ = false; // the detach above was answered after the put
}

// Needs state_ for the visual and depth, and replaces the old image, so pointers into its pixels
// end here. On failure image_ stays null and the next BeginFrame tries again.
bool X11Presenter::MakeImage(int width, int height)
{
    Display* display = connection_->Get();
    Visual* visual = static_cast<Visual*>(state_->visual);
    const unsigned depth = static_cast<unsigned>(state_->depth);
    FreeImage();
    if (connection_->HasShm()) {
        auto shm = std::make_unique<Shm>();
        XImage* image = XShmCreateImage(display, visual, depth, ZPixmap, nullptr, &shm->info,
                                        static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (image) {
            // The segment is sized by the row length Xlib chose, which may include padding.
            const size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height);
            shm->info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
            if (shm->info.shmid >= 0) {
                shm->info.shmaddr = static_cast<char*>(shmat(shm->info.shmid, nullptr, 0));
                image->data = shm->info.shmaddr;
                shm->info.readOnly = False;
                // XShmAttach returning true says only that the request was sent. A refusal arrives
                // as an error event, so the count is noted before and compared after the round
                // trip.
                const uint64_t before = connection_->ErrorCount();
                if (shm->info.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display, &shm->info)) {
                    XSync(display, False); // once per image, not per picture
                    shm->attached = !connection_->TakeErrorFor(shm->info.shmseg) &&
                                    connection_->ErrorCount() == before;
                }
                // Removed now so the segment goes away with the last user, whatever happens.
                shmctl(shm->info.shmid, IPC_RMID, nullptr);
            }
            // Handed to the members before the result is checked, so that FreeImage can clean up a
            // half-made image.
            image_ = image;
            shm_ = std::move(shm);
            if (shm_->attached)
                return true;
            // A server that cannot attach (another host, for one): plain images from here on.
            FreeImage();
        }
    }
    // Four bytes a pixel: 100 by 50 gives a stride of 400 and a buffer of 20000 bytes.
    const int stride = width * 4;
    char* pixels = static_cast<char*>(std::calloc(static_cast<size_t>(stride) * static_cast<size_t>(height), 1));
    if (!pixels)
        return false;
    XImage* image = XCreateImage(display, visual, depth, ZPixmap, 0, pixels, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 32, stride);
    // On success the image owns the pixels and XDestroyImage frees them, which is why they come
    // from calloc. On failure they are still ours.
    if (!image) {
        std::free(pixels);
        return false;
    }
    image_ = image;
    return true;
}

// Must not be called before state_ is set.
void X11Presenter::ReadEvents()
{
    connection_->ReadEvents();
    if (putPending_ && shm_ && connection_->TakeCompletion(shm_->info.shmseg))
        putPending_ = false;
    // An error names one resource, so a failed put may be reported against the window or against
    // the GC. Asked outside the condition below, so that a GC error is taken even when the window
    // is already known to be gone.
    const bool gcFailed = gc_ && connection_->TakeErrorFor(XGContextFromGC(static_cast<GC>(gc_)));
    if ((state_->destroyed || connection_->TakeErrorFor(window_) || gcFailed) && !failed_)
        Fail();
}

// False means the window failed or the connection was lost; running out of time still gives true.
bool X11Presenter::WaitForPut()
{
    // The server normally finished long before the next picture; a busy one is waited for a bounded
    // time, then asked once (a round trip), after which the segment is free whatever was missed.
    Display* display = connection_->Get();
    // A fixed deadline, so unrelated events do not prolong the wait: one arriving after 200 ms
    // leaves a poll of at most 300 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (putPending_ && !failed_ && !connection_->Lost()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            XSync(display, False);
            ReadEvents();
            putPending_ = false;
            break;
        }
        // Any traffic on the connection wakes this, and so may a signal; the loop simply looks at
        // putPending_ and the time again.
        pollfd p{ConnectionNumber(display), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(left.count()));
        ReadEvents();
    }
    return !failed_ && !connection_->Lost();
}

// False skips this picture. An unmapped or empty window is tried again next time, while failed_
// ends drawing for good.
bool X11Presenter::BeginFrame(BgraCanvas& canvas)
{
    if (failed_ || connection_->Lost())
        return false;
    if (!state_) {
        state_ = connection_->Watch(window_);
        if (!state_) {
            Fail();
            return false;
        }
        Visual* visual = static_cast<Visual*>(state_->visual);
        // These masks put a pixel at 0xRRGGBB, which lies in memory as B, G, R when the low byte
        // comes first. Depth does not tell how many bits a pixel occupies; that is checked on the
        // image below.
        if ((state_->depth != 24 && state_->depth != 32) || !visual || visual->red_mask != 0xff0000 ||
            visual->green_mask != 0xff00 || visual->blue_mask != 0xff) {
            vtrace("X11 window 0x%lx has no 32-bit BGRA visual; it is not drawn.\n", window_);
            failed_ = true;
            return false;
        }
    }
    ReadEvents();
    // Unmapped, or of no size: nothing to draw.
    if (failed_ || !state_->mapped || state_->width <= 0 || state_->height <= 0)
        return false;
    Display* display = connection_->Get();
    if (!gc_) {
        gc_ = XCreateGC(display, window_, 0, nullptr);
        if (!gc_)
            return false;
    }
    // Comes before the size check, because MakeImage would free the segment and the caller would
    // overwrite it.
    if (putPending_ && !WaitForPut())
        return false;
    XImage* image = AsImage(image_);
    if (!image || image->width != state_->width || image->height != state_->height) {
        if (!MakeImage(state_->width, state_->height))
            return false;
        image = AsImage(image_);
    }
    if (image->bits_per_pixel != 32 || image->byte_order != LSBFirst) {
        vtrace("X11 window 0x%lx has no 32-bit BGRA visual; it is not drawn.\n", window_);
        failed_ = true;
        return false;
    }
    // The canvas only borrows the pixels; they last until the image is replaced or freed.
    canvas = BgraCanvas{reinterpret_cast<uint8_t*>(image->data), image->width, image->height, image->bytes_per_line};
    return true;
}

void X11Presenter::EndFrame()
{
    Display* display = connection_->Get();
    XImage* image = AsImage(image_);
    GC gc = static_cast<GC>(gc_);
    if (shm_ && shm_->attached) {
        // The server tells when it has read the segment; the next picture waits for that, not this one.
        XShmPutImage(display, window_, gc, image, 0, 0, 0, 0, static_cast<unsigned>(image->width),
                     static_cast<unsigned>(image->height), True);
        // The True above requests the completion event that ReadEvents matches by segment id.
        putPending_ = true;
    } else {
        // The pixels are copied into the request, so this image can be rewritten at once and
        // nothing is pending.
        XPutImage(display, window_, gc, image, 0, 0, 0, 0, static_cast<unsigned>(image->width),
                  static_cast<unsigned>(image->height));
    }
    // Errors come back with a later read and stop the window then.
    XFlush(display);
}
