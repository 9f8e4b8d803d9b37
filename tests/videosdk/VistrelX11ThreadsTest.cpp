// Presenting threads on connections of their own under a private Xvfb, while other threads open and
// close theirs: the X extension library's per-process display lists must survive it.
#include "TestTime.h"
#include "XvfbServer.h"
#include "vistrel.h"
#include "window/Presenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace std::chrono_literals;

namespace {
intptr_t IgnoreMessages(HWND, unsigned int, uintptr_t, intptr_t, void*)
{
    return 0;
}
}

TEST(X11Threads, PresentersComingAndGoingOnTheirOwnConnectionsWhileOthersDrawKeepTheProcess)
{
    XvfbServer server;
    ASSERT_TRUE(server.Ready());
    ::setenv("DISPLAY", server.Display().c_str(), 1);
    Display* display = XOpenDisplay(server.Display().c_str());
    ASSERT_TRUE(display);
    constexpr int kThreads = 6;
    // Cycles of each thread beside the others: about what three seconds gave with every core busy
    // (the fault showed within a second or two).
    constexpr int kCycles = 100;
    std::vector<Window> windows;
    std::vector<HWND> hwnds;
    for (int i = 0; i < kThreads; ++i) {
        windows.push_back(XCreateSimpleWindow(display, DefaultRootWindow(display), (i % 3) * 200, (i / 3) * 120, 192,
                                              108, 0, 0, 0));
        XMapWindow(display, windows.back());
        hwnds.push_back(VistrelHost_CreateWindow(windows.back(), 192, 108, &IgnoreMessages, nullptr));
    }
    XSync(display, False);

    // A mid-grey picture, half as large again as the windows (scaled, not the one-pass half).
    AVFrame* picture = av_frame_alloc();
    picture->width = 288;
    picture->height = 162;
    picture->format = AV_PIX_FMT_YUV420P;
    ASSERT_EQ(av_frame_get_buffer(picture, 32), 0);
    for (int i = 0; i < 3; ++i)
        std::fill(picture->data[i], picture->data[i] + picture->linesize[i] * (i ? 81 : 162), uint8_t(128));

    // Each thread's presenter owns its thread's connection: dropping it closes the connection, and
    // the next one opens a new one, while the other threads draw. Before the extension library was
    // called one thread at a time this crashed within a second or two.
    std::atomic<bool> stop{false};
    std::array<std::atomic<int>, kThreads> cycles{};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            while (!stop) {
                std::unique_ptr<Presenter> presenter = Presenter::Create(hwnds[i]);
                for (int k = 0; presenter && k < 1 + (i % 3) * 3; ++k)
                    presenter->ShowFrame(*picture);
                ++cycles[size_t(i)];
            }
        });
    // Every thread through its cycles beside the others, however slowly a busy machine runs them.
    const bool cycled = waitByClock([&] {
        return std::all_of(cycles.begin(), cycles.end(), [](const std::atomic<int>& n) { return n.load() >= kCycles; });
    }, 120s);
    stop = true;
    for (std::thread& t : threads)
        t.join();
    EXPECT_TRUE(cycled) << "a thread did fewer than " << kCycles << " cycles";

    // Every window shows the picture.
    for (Window w : windows) {
        XImage* image = XGetImage(display, w, 96, 54, 1, 1, AllPlanes, ZPixmap);
        ASSERT_TRUE(image);
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xff), 130, 6);
    }
    for (HWND h : hwnds)
        VistrelHost_DestroyWindow(h);
    for (Window w : windows)
        XDestroyWindow(display, w);
    XCloseDisplay(display);
    av_frame_free(&picture);
    ::unsetenv("DISPLAY");
}
