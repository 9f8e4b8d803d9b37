// Presentation into X11 windows under a private Xvfb: pictures read back with XGetImage, MIT-SHM and
// plain puts, a window destroyed by its host while it is presented into, a live stream in four
// windows at once, and a playback's redraw.
#include "ExportFixture.h"
#include "FrameTap.h"
#include "H264Clip.h"
#include "PumpThread.h"
#include "RtspTestServer.h"
#include "SilentListener.h"
#include "SinkFixture.h"
#include "TestTime.h"
#include "XvfbServer.h"
#include "common/TraceSink.h"
#include "live/LiveSessionRegistry.h"
#include "vistrel.h"
#include "window/Presenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <unistd.h>

// Last: Xlib's macros (None, Status, ...) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {
using Rgb = std::array<uint8_t, 3>;

// Errors Xlib reports to the host's own handler, which was installed before the library's.
std::atomic<int> hostErrors{0};
int HostErrorHandler(Display*, XErrorEvent*)
{
    ++hostErrors;
    return 0;
}
const bool hostHandlerInstalled = (XSetErrorHandler(&HostErrorHandler), true);

// A private X server as DISPLAY, with the test's own connection to it.
class X11Fixture : public ::testing::Test {
protected:
    void Start(const std::vector<std::string>& args = {})
    {
        ASSERT_TRUE(hostHandlerInstalled);
        server_ = std::make_unique<XvfbServer>(args);
        ASSERT_TRUE(server_->Ready());
        ::setenv("DISPLAY", server_->Display().c_str(), 1);
        display_ = XOpenDisplay(server_->Display().c_str());
        ASSERT_TRUE(display_);
    }
    void TearDown() override
    {
        for (Window w : windows_)
            XDestroyWindow(display_, w);
        if (display_)
            XCloseDisplay(display_);
        server_.reset();
        ::unsetenv("DISPLAY");
    }
    Window MakeWindow(int width, int height, bool map = true)
    {
        // Side by side: an obscured part reads back undefined.
        Window w = XCreateSimpleWindow(display_, DefaultRootWindow(display_), nextX_, 0, static_cast<unsigned>(width),
                                       static_cast<unsigned>(height), 0, 0, 0x808080);
        if (map)
            XMapWindow(display_, w);
        XSync(display_, False);
        nextX_ += width + 4;
        windows_.push_back(w);
        return w;
    }
    Rgb Pixel(Window w, int x, int y)
    {
        XImage* image = XGetImage(display_, w, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return {1, 2, 3};
        const unsigned long p = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)};
    }
    // Read back until the colour shows (bounded): the checks then hold whether or not the library
    // waits for the server after each put.
    bool Shows(Window w, int x, int y, const Rgb& want, int tolerance = 40)
    {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!Near(Pixel(w, x, y), want, tolerance)) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }
    void ExpectQuadrants(Window w, int width, int height)
    {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        EXPECT_TRUE(Shows(w, width / 4, height / 4, Rgb{255, 0, 0}));
        EXPECT_TRUE(Shows(w, 3 * width / 4, height / 4, Rgb{0, 255, 0}));
        EXPECT_TRUE(Shows(w, width / 4, 3 * height / 4, Rgb{0, 0, 255}));
        EXPECT_TRUE(Shows(w, 3 * width / 4, 3 * height / 4, Rgb{255, 255, 255}));
    }

    std::unique_ptr<XvfbServer> server_;
    Display* display_ = nullptr;
    std::vector<Window> windows_;
    int nextX_ = 0;
};

H264Clip QuadrantClip(int width, int height, int frames, int64_t firstPts = 0)
{
    return H264Clip::Encode(
        width, height, frames, [=](int x, int y, int) { return H264Clip::Quadrants(x, y, width, height); }, 1,
        firstPts);
}

// Waits for a tap's frames while pumping the calling thread's windows, as a host's window thread does.
bool WaitPumping(const FrameTap& tap, size_t count, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + Scaled(limit);
    while (tap.Count() < count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        PumpFor(20ms);
    }
    return true;
}

intptr_t IgnoreMessages(HWND, unsigned int, uintptr_t, intptr_t, void*)
{
    return 0;
}

// Collects the library's trace in a file for the life of the object.
struct TraceFile {
    fs::path path = fs::temp_directory_path() / ("vistrel-x11-trace-" + std::to_string(::getpid()));
    TraceFile()
    {
        fs::remove(path);
        ::setenv("VISTREL_TRACE", path.c_str(), 1);
        TraceSink::Instance().Reopen();
    }
    ~TraceFile()
    {
        ::unsetenv("VISTREL_TRACE");
        TraceSink::Instance().Reopen();
        fs::remove(path);
    }
    std::vector<std::string> Lines() const
    {
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};
}

TEST_F(X11Fixture, PicturesAreStretchedIntoEachWindowWithAndWithoutSharedMemory)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool shm;
    };
    const Case cases[] = {{"MIT-SHM", {}, true}, {"plain XPutImage", {"-extension", "MIT-SHM"}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.args);
        ASSERT_EQ(XShmQueryExtension(display_) == True, c.shm);
        // Half of the picture (converted in one pass), a third and a quarter (scaled), and a
        // stretch.
        const std::pair<int, int> sizes[] = {{320, 180}, {213, 120}, {123, 301}, {160, 90}};
        std::vector<Window> xs;
        std::vector<HWND> hs;
        for (auto [w, h] : sizes) {
            xs.push_back(MakeWindow(w, h));
            hs.push_back(VistrelHost_CreateWindow(xs.back(), w, h, &IgnoreMessages, nullptr));
        }
        {
            SinkFixture f;
            f.Edit([&](LiveSession& s) { std::copy(hs.begin(), hs.end(), s.windows); });
            f.Feed(QuadrantClip(640, 360, 3));
            for (size_t i = 0; i < xs.size(); ++i)
                ExpectQuadrants(xs[i], sizes[i].first, sizes[i].second);
        }
        for (HWND h : hs)
            VistrelHost_DestroyWindow(h);
        TearDown();
        windows_.clear();
        display_ = nullptr;
        nextX_ = 0;
    }
}

TEST_F(X11Fixture, HostDestroyingItsWindowStopsThatSlotOnlyAndKeepsTheProcess)
{
    Start();
    TraceFile trace;
    const Window doomed = MakeWindow(200, 100);
    const Window kept = MakeWindow(200, 100);
    const Window hidden = MakeWindow(200, 100, false);
    HWND hd = VistrelHost_CreateWindow(doomed, 200, 100, &IgnoreMessages, nullptr);
    HWND hk = VistrelHost_CreateWindow(kept, 200, 100, &IgnoreMessages, nullptr);
    HWND hh = VistrelHost_CreateWindow(hidden, 200, 100, &IgnoreMessages, nullptr);
    SinkFixture f;
    f.Edit([&](LiveSession& s) {
        s.windows[0] = hd;
        s.windows[1] = hk;
        s.windows[2] = hh;
    });
    const H264Clip first = QuadrantClip(320, 240, 2);
    f.Feed(first);
    ExpectQuadrants(doomed, 200, 100);
    EXPECT_TRUE(trace.Lines().empty()); // an unmapped window is skipped without a word

    XDestroyWindow(display_, doomed);
    windows_.erase(windows_.begin());
    XSync(display_, False);
    // Pictures that differ from the first, so the kept window shows they still arrive.
    const H264Clip second = H264Clip::Encode(
        320, 240, 4, [](int, int, int) { return Rgb{0, 200, 0}; }, 1, 2 * 3600);
    f.Feed(second);
    EXPECT_TRUE(Shows(kept, 100, 50, Rgb{0, 200, 0}));
    const auto lines = trace.Lines();
    ASSERT_EQ(lines.size(), 1u); // the slot stops drawing after its first error
    EXPECT_NE(lines[0].find("no longer drawn"), std::string::npos);
    EXPECT_EQ(hostErrors.load(), 0); // the library's errors never reach the host's handler

    // Errors on the host's own connection still go to the host's handler.
    XMapWindow(display_, doomed);
    XSync(display_, False);
    EXPECT_EQ(hostErrors.load(), 1);
    hostErrors = 0;
    for (HWND h : {hd, hk, hh})
        VistrelHost_DestroyWindow(h);
}

TEST_F(X11Fixture, WindowsResizedOrMappedByTheirHostAreFollowed)
{
    Start();
    const Window resized = MakeWindow(320, 180);
    const Window late = MakeWindow(200, 100, false);
    HWND hr = VistrelHost_CreateWindow(resized, 320, 180, &IgnoreMessages, nullptr);
    HWND hl = VistrelHost_CreateWindow(late, 200, 100, &IgnoreMessages, nullptr);
    {
        SinkFixture f;
        f.Edit([&](LiveSession& s) {
            s.windows[0] = hr;
            s.windows[1] = hl;
        });
        f.Feed(QuadrantClip(640, 360, 2));
        ExpectQuadrants(resized, 320, 180);

        XResizeWindow(display_, resized, 200, 300);
        XMapWindow(display_, late);
        XSync(display_, False);
        f.Feed(QuadrantClip(640, 360, 2, 2 * 3600));
        ExpectQuadrants(resized, 200, 300);
        ExpectQuadrants(late, 200, 100);
    }
    VistrelHost_DestroyWindow(hr);
    VistrelHost_DestroyWindow(hl);
}

TEST_F(X11Fixture, AnotherPresenterOfTheSameWindowLeavingKeepsItFollowed)
{
    Start();
    const Window w = MakeWindow(320, 180);
    HWND h = VistrelHost_CreateWindow(w, 320, 180, &IgnoreMessages, nullptr);
    {
        SinkFixture f;
        f.Edit([&](LiveSession& s) { s.windows[0] = h; });
        // The loading animation's presenter of the same window on the same thread, as in a session,
        // ended by the first picture.
        std::unique_ptr<Presenter> animation = Presenter::Create(h);
        ASSERT_TRUE(animation);
        const uint8_t grey[4] = {90, 90, 90, 255};
        animation->ShowImage(grey, 1, 1, 4);
        f.Feed(QuadrantClip(640, 360, 2));
        animation.reset();

        XResizeWindow(display_, w, 200, 300);
        XSync(display_, False);
        f.Feed(QuadrantClip(640, 360, 2, 2 * 3600));
        ExpectQuadrants(w, 200, 300);
    }
    VistrelHost_DestroyWindow(h);
}

TEST_F(X11Fixture, LiveStreamShowsInFourWindowsAtOnce)
{
    Start();
    RtspTestServer server({"--width", "640", "--height", "360", "--pattern", "smpte"});
    ASSERT_TRUE(server.Ready());
    SDK_VIDEO_Init();
    PumpThread owner;
    const Window xa = MakeWindow(320, 180);
    const Window xb = MakeWindow(160, 240);
    HWND ha = VistrelHost_CreateWindow(xa, 320, 180, &IgnoreMessages, nullptr);
    HWND hb = VistrelHost_CreateWindow(xb, 160, 240, &IgnoreMessages, nullptr);
    FrameTap tapC, tapD;
    HWND hc = owner.Window();
    VistrelHost_SetWindowSize(hc, 200, 100);
    VistrelHost_SetFrameTap(hc, &FrameTap::Tap, &tapC);
    PumpThread ownerD;
    HWND hd = ownerD.Window();
    VistrelHost_SetWindowSize(hd, 640, 360);
    VistrelHost_SetFrameTap(hd, &FrameTap::Tap, &tapD);

    struct Reference {
        std::mutex mutex;
        std::vector<uint8_t> bgr;
        int width = 0, height = 0;
    } reference;
    auto keep = [](int, const unsigned char* bgr, int w, int h, void* user) {
        auto* r = static_cast<Reference*>(user);
        std::lock_guard lock(r->mutex);
        r->bgr.assign(bgr, bgr + static_cast<size_t>(w) * h * 3);
        r->width = w;
        r->height = h;
    };
    const int handle = SDK_RealPlay("127.0.0.1", static_cast<unsigned short>(server.Port()), nullptr, nullptr, 0,
                                    hc, 1);
    ASSERT_GT(handle, 0);
    ASSERT_EQ(SDK_SetBMPCallBack(handle, 0, 0, keep, &reference), 0);
    for (HWND h : {ha, hb, hd})
        ASSERT_EQ(SDK_SetMulitVideoHwnd(handle, h), 0);
    // The session is stopped however the checks below end.
    struct Stop {
        int handle;
        ~Stop()
        {
            SDK_StopRealPlay(handle);
            SDK_VIDEO_Cleanup();
            LiveSessionRegistry::Instance().WaitForThreads(5s);
        }
    } stop{handle};
    ASSERT_TRUE(WaitPumping(tapD, 10, 10s));
    ASSERT_TRUE(WaitPumping(tapC, 10, 10s));

    // The test pattern stands still, so every window compares with the picture at the same relative points.
    std::vector<std::pair<double, double>> points = {{0.1, 0.1}, {0.9, 0.1}, {0.1, 0.9}, {0.27, 0.9}, {0.45, 0.9}, {0.5, 0.3}};
    auto expected = [&](double fx, double fy) {
        std::lock_guard lock(reference.mutex);
        const int x = static_cast<int>(fx * reference.width);
        const int y = reference.height - 1 - static_cast<int>(fy * reference.height); // bottom-up
        const uint8_t* p = reference.bgr.data() + (static_cast<size_t>(y) * reference.width + x) * 3;
        return Rgb{p[2], p[1], p[0]};
    };
    for (auto [fx, fy] : points) {
        SCOPED_TRACE(std::to_string(fx) + "," + std::to_string(fy));
        const Rgb want = expected(fx, fy);
        EXPECT_TRUE(Shows(xa, static_cast<int>(fx * 320), static_cast<int>(fy * 180), want));
        EXPECT_TRUE(Shows(xb, static_cast<int>(fx * 160), static_cast<int>(fy * 240), want));
        const auto c = tapC.Last();
        const auto d = tapD.Last();
        EXPECT_TRUE(Near(c.At(static_cast<int>(fx * 200), static_cast<int>(fy * 100)), want, 40));
        EXPECT_TRUE(Near(d.At(static_cast<int>(fx * 640), static_cast<int>(fy * 360)), want, 40));
    }

    // A removed window receives nothing more.
    ASSERT_EQ(SDK_StopMulitVideoHwnd(handle, hc), 0);
    PumpFor(200ms); // pictures under way when it was removed
    const size_t stopped = tapC.Count();
    const size_t running = tapD.Count();
    ASSERT_TRUE(WaitPumping(tapD, running + 10, 10s));
    EXPECT_EQ(tapC.Count(), stopped);
    EXPECT_EQ(SDK_StopRealPlay(handle), 0);
    VistrelHost_DestroyWindow(ha);
    VistrelHost_DestroyWindow(hb);
}

TEST_F(X11Fixture, LoadingAnimationIsDrawnIntoAnX11Window)
{
    Start();
    SilentListener listener;
    SDK_VIDEO_Init();
    PumpThread owner;
    const Window w = MakeWindow(300, 200);
    HWND hwnd = VistrelHost_CreateWindow(w, 300, 200, &IgnoreMessages, nullptr);
    const int handle = SDK_RealPlay("127.0.0.1", listener.Port(), nullptr, nullptr, 0, hwnd, 1);
    ASSERT_GT(handle, 0);
    // The ring around the GIF's centre shows once the first frame is drawn; the corner is black.
    bool drawn = false;
    for (int i = 0; i < 100 && !drawn; ++i) {
        PumpFor(20ms);
        const Rgb ring = Pixel(w, 150 - 24, 100);
        drawn = ring[0] > 40 && Pixel(w, 2, 2) == Rgb{0, 0, 0};
    }
    EXPECT_TRUE(drawn);
    std::thread stop([handle] { SDK_StopRealPlay(handle); });
    PumpFor(300ms);
    stop.join();
    SDK_VIDEO_Cleanup();
    EXPECT_TRUE(LiveSessionRegistry::Instance().WaitForThreads(5s));
    VistrelHost_DestroyWindow(hwnd);
}

// A playback into an X11 window: a redraw before the first picture paints the window black; paused on
// a seek's picture, a redraw puts that picture back over what the host painted since.
TEST_F(X11Fixture, APlaybackRedrawPaintsBlackBeforeThePictureAndThePausedPictureAfterwards)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    const Case cases[] = {{"MIT-SHM", {}}, {"plain XPutImage", {"-extension", "MIT-SHM"}}};
    ExportFixture f(1);
    {
        const H264Clip clip = QuadrantClip(640, 360, 50);
        std::ofstream out(f.dir / "quadrants.h264", std::ios::binary);
        for (const auto& packet : clip.packets)
            out.write(reinterpret_cast<const char*>(packet.data.data()), static_cast<std::streamsize>(packet.data.size()));
    }
    f.AddClip(f.dir / "quadrants.h264", "640x360", 25, "2026-01-01 10:00:00");
    SDK_VIDEO_Init();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.args);
        const Window w = MakeWindow(320, 180);
        const Rgb background{128, 128, 128};
        MessageLog log;
        HWND h = VistrelHost_CreateWindow(w, 320, 180, &MessageLog::Proc, &log);
        const int handle = SDK_PlayBack(ExportFixture::kDev, "2026-01-01 09:00:00", "2026-01-01 11:00:00", h,
                                        f.index.path().c_str());
        ASSERT_GE(handle, 0);
        ASSERT_TRUE(Shows(w, 160, 90, background, 2));
        ASSERT_EQ(SDK_RedrawPlayBack(handle, 0), 0);
        EXPECT_TRUE(Shows(w, 160, 90, Rgb{0, 0, 0}, 2));
        EXPECT_TRUE(Shows(w, 5, 5, Rgb{0, 0, 0}, 2));
        EXPECT_TRUE(Shows(w, 314, 174, Rgb{0, 0, 0}, 2));

        ASSERT_EQ(SDK_PausePlayBack(handle), 0);
        ASSERT_EQ(SDK_SetPlayBackPos(handle, "2026-01-01 10:00:00"), 0);  // its first key picture
        const auto positioned = [&] {
            for (const auto& e : log.Entries())
                if (e.msg == VISTREL_MSG_PLAYBACK_TIME)
                    return true;
            return false;
        };
        const auto deadline = std::chrono::steady_clock::now() + Scaled(20s);
        while (!positioned() && std::chrono::steady_clock::now() < deadline)
            PumpFor(20ms);
        ASSERT_TRUE(positioned());
        ExpectQuadrants(w, 320, 180);

        // The host paints its background, as it does when the window is exposed.
        XClearWindow(display_, w);
        XSync(display_, False);
        ASSERT_TRUE(Shows(w, 80, 45, background, 2));
        ASSERT_EQ(SDK_RedrawPlayBack(handle, 0), 0);
        ExpectQuadrants(w, 320, 180);

        EXPECT_EQ(SDK_StopPlayBack(handle), 0);
        VistrelHost_DestroyWindow(h);
        TearDown();
        windows_.clear();
        display_ = nullptr;
        nextX_ = 0;
    }
    SDK_VIDEO_Cleanup();
}
