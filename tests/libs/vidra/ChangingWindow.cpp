// A window covering the screen whose colour changes every 20 ms, so that
// every recorded frame differs from the one before; prints "shown" once it is on the screen.
// Runs until killed.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <thread>

int main()
{
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return 1;
    const int s = DefaultScreen(d);
    const Window w = XCreateSimpleWindow(d, RootWindow(d, s), 0, 0, unsigned(DisplayWidth(d, s)),
                                         unsigned(DisplayHeight(d, s)), 0, 0, 0);
    XMapWindow(d, w);
    GC gc = XCreateGC(d, w, 0, nullptr);
    for (unsigned long i = 0;; ++i) {
        XSetForeground(d, gc, (i * 0x1f3d5b) & 0xffffff);
        XFillRectangle(d, w, gc, 0, 0, unsigned(DisplayWidth(d, s)), unsigned(DisplayHeight(d, s)));
        if (i == 0) {
            // The window is on the screen once the server has done the above: say so to the test.
            XSync(d, False);
            std::printf("shown\n");
            std::fflush(stdout);
        }
        XFlush(d);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
