/*
 * Draws a picture in two steps. BeginFrame asks the server about the window, makes the GC and a
 * window-sized image where needed, and lends the image's memory as the canvas; EndFrame sends that
 * image and waits for the server. The error count in errorsBefore_ links the two, and a rise stops
 * drawing for good. EndFrame uses image_ and gc_ unchecked, so it must only follow a BeginFrame
 * that returned true.
 */
#include "window/X11Presenter.h"

#include "common/TraceSink.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <cstdlib>
#include <sys/ipc.h>
#include <sys/shm.h>

// The server's attachment and the local mapping are tracked apart, because either can fail alone:
// attached stands for the first, info.shmaddr for the second.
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
    return std::unique_ptr<Presenter>(new X11Presenter(hwnd, std::move(connection), x11Window));
}

X11Presenter::X11Presenter(HWND hwnd, std::shared_ptr<X11Connection> connection, unsigned long x11Window)
    : Presenter(hwnd), connection_(std::move(connection)), window_(x11Window)
{
}

X11Presenter::~X11Presenter()
{
    // connection_ is still held during this body, so even its last owner releases the image and
    // the GC before the display closes.
    FreeImage();
    // Over a lost connection only local memory is released.
    if (gc_ && !connection_->Lost())
        XFreeGC(connection_->Get(), static_cast<GC>(gc_));
    if (!connection_->Lost())
        XSync(connection_->Get(), False);
}

void X11Presenter::Fail()
{
    failed_ = true;
    vtrace("X11 error on window 0x%lx; it is no longer drawn.\n", window_);
}

// Does nothing when there is no image, so MakeImage and the destructor call it without checking.
void X11Presenter::FreeImage()
{
    Display* display = connection_->Get();
    if (shm_) {
        if (shm_->attached && !connection_->Lost()) {
            {
                auto guard = X11Connection::ExtensionGuard();
                XShmDetach(display, &shm_->info);
            }
            // Lets the server process the detach before the memory is unmapped on this side.
            XSync(display, False);
        }
        // Null means the segment was never mapped and -1 is how shmat reports failure; neither may
        // go to shmdt.
        if (shm_->info.shmaddr && shm_->info.shmaddr != reinterpret_cast<char*>(-1))
            shmdt(shm_->info.shmaddr);
        shm_.reset();
    }
    if (image_)
        XDestroyImage(AsImage(image_)); // frees plain pixel memory; an MIT-SHM image owns none
    image_ = nullptr;
}

// Replaces the current image, trying a shared segment first and ordinary memory second. On false,
// image_ is left null, so the next BeginFrame tries again.
bool X11Presenter::MakeImage(int width, int height, int depth, void* visualPtr)
{
    Display* display = connection_->Get();
    Visual* visual = static_cast<Visual*>(visualPtr);
    FreeImage();
    if (connection_->HasShm()) {
        auto shm = std::make_unique<Shm>();
        XImage* image = nullptr;
        {
            auto guard = X11Connection::ExtensionGuard();
            image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &shm->info,
                                    static_cast<unsigned>(width), static_cast<unsigned>(height));
        }
        if (image) {
            // Taken from the image rather than from width * 4, since Xlib chooses the row length
            // here.
            const size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height);
            shm->info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
            if (shm->info.shmid >= 0) {
                shm->info.shmaddr = static_cast<char*>(shmat(shm->info.shmid, nullptr, 0));
                image->data = shm->info.shmaddr;
                shm->info.readOnly = False;
                // XShmAttach only queues the request, and a refusal arrives later as an X error.
                // Comparing this count after XSync shows whether the server really attached.
                const uint64_t before = connection_->ErrorCount();
                bool attached = false;
                if (shm->info.shmaddr != reinterpret_cast<char*>(-1)) {
                    auto guard = X11Connection::ExtensionGuard();
                    attached = XShmAttach(display, &shm->info);
                }
                if (attached) {
                    XSync(display, False);
                    shm->attached = connection_->ErrorCount() == before;
                }
                // Removed now so the segment goes away with the last user, whatever happens.
                shmctl(shm->info.shmid, IPC_RMID, nullptr);
            }
            // Stored even when a step above failed, so that FreeImage can release whatever was
            // obtained.
            image_ = image;
            shm_ = std::move(shm);
            if (shm_->attached)
                return true;
            // A server that cannot attach (another host, for one): plain images from here on.
            FreeImage();
            // The refused attach raised the count. Without a new baseline EndFrame would take that
            // for a drawing error and give the window up.
            errorsBefore_ = connection_->ErrorCount();
        }
    }
    const int stride = width * 4;
    // Must come from the malloc family, because XDestroyImage releases it with free.
    char* pixels = static_cast<char*>(std::calloc(static_cast<size_t>(stride) * static_cast<size_t>(height), 1));
    if (!pixels)
        return false;
    XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, pixels,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height), 32, stride);
    // No image took ownership of the pixels, so they are freed here.
    if (!image) {
        std::free(pixels);
        return false;
    }
    image_ = image;
    return true;
}

bool X11Presenter::BeginFrame(BgraCanvas& canvas)
{
    if (failed_ || connection_->Lost())
        return false;
    Display* display = connection_->Get();
    errorsBefore_ = connection_->ErrorCount();
    XWindowAttributes attributes{};
    const Status ok = XGetWindowAttributes(display, window_, &attributes);
    // The attributes call waits for its reply, so an error for a destroyed window has been counted
    // by now.
    if (!ok || connection_->ErrorCount() != errorsBefore_) {
        Fail();
        return false;
    }
    // Unmapped or iconified, or of no size: nothing to draw.
    if (attributes.map_state != IsViewable || attributes.width <= 0 || attributes.height <= 0)
        return false;
    Visual* visual = attributes.visual;
    if ((attributes.depth != 24 && attributes.depth != 32) || !visual || visual->red_mask != 0xff0000 ||
        visual->green_mask != 0xff00 || visual->blue_mask != 0xff) {
        vtrace("X11 window 0x%lx has no 32-bit BGRA visual; it is not drawn.\n", window_);
        failed_ = true;
        return false;
    }
    if (!gc_) {
        gc_ = XCreateGC(display, window_, 0, nullptr);
        if (!gc_)
            return false;
    }
    XImage* image = AsImage(image_);
    if (!image || image->width != attributes.width || image->height != attributes.height) {
        if (!MakeImage(attributes.width, attributes.height, attributes.depth, visual))
            return false;
        image = AsImage(image_);
    }
    // The masks describe the pixel's value, not its place in memory. Only with 32 bits and the
    // lowest byte first is 0x00112233 stored as 33 22 11 00, the blue, green, red order of the
    // canvas.
    if (image->bits_per_pixel != 32 || image->byte_order != LSBFirst) {
        vtrace("X11 window 0x%lx has no 32-bit BGRA visual; it is not drawn.\n", window_);
        failed_ = true;
        return false;
    }
    canvas = BgraCanvas{reinterpret_cast<uint8_t*>(image->data), image->width, image->height, image->bytes_per_line};
    return true;
}

void X11Presenter::EndFrame()
{
    Display* display = connection_->Get();
    XImage* image = AsImage(image_);
    GC gc = static_cast<GC>(gc_);
    if (shm_ && shm_->attached) {
        auto guard = X11Connection::ExtensionGuard();
        // The final False asks for no completion event; the XSync below does the waiting instead.
        XShmPutImage(display, window_, gc, image, 0, 0, 0, 0, static_cast<unsigned>(image->width),
                     static_cast<unsigned>(image->height), False);
    } else
        XPutImage(display, window_, gc, image, 0, 0, 0, 0, static_cast<unsigned>(image->width),
                  static_cast<unsigned>(image->height));
    // The shared segment is written again by the next picture: wait until the server has read it.
    XSync(display, False);
    // After the sync, errors from this picture's requests have arrived, the put included.
    if (connection_->ErrorCount() != errorsBefore_)
        Fail();
}
