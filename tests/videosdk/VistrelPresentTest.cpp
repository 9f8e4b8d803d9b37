// Live sessions through the library's interface: the loading animation, the picture callback, still
// pictures of a frozen stream and a stream of several slices per picture.
#include "FrameTap.h"
#include "PumpThread.h"
#include "RtspTestServer.h"
#include "SilentListener.h"
#include "TestTime.h"
#include "live/LiveSessionRegistry.h"
#include "live/LoadingAnimation.h"
#include "vistrel.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <unistd.h>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {
// Drives real live sessions against a local RTSP test server or a silent listener and judges them
// by what comes out: frames tapped from windows, pictures handed to the callback, capture files
// and status messages. A test opens a session on a loopback port, attaches a collector, waits
// until enough has arrived, then compares. Collectors are filled while the test waits, so their
// data is read under their mutex, and the callback holds a raw pointer to them: it is removed, or
// the session stopped, before they go. After each test the cleanup comes first, then a wait for
// the session threads, so that none reaches into the next test.
class PresentSession : public ::testing::Test {
protected:
    void SetUp() override { SDK_VIDEO_Init(); }
    void TearDown() override
    {
        SDK_VIDEO_Cleanup();
        EXPECT_TRUE(LiveSessionRegistry::Instance().WaitForThreads(5s));
    }
    static int Open(unsigned short port, HWND hwnd)
    {
        return SDK_RealPlay("127.0.0.1", port, nullptr, nullptr, 0, hwnd, 1);
    }
};

// The pictures of a callback: how many, and the last one.
struct Pictures {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
    int width = 0;
    int height = 0;
    size_t bytes = 0;
    std::vector<uint8_t> last;

    static void Callback(int, const unsigned char* bgr, int w, int h, void* user)
    {
        auto* p = static_cast<Pictures*>(user);
        {
            std::lock_guard lock(p->mutex);
            ++p->count;
            p->width = w;
            p->height = h;
            // Rows are packed without padding, three bytes a pixel, so 320 x 240 gives 230400
            // bytes. The copy keeps the picture readable after the callback has returned.
            p->last.assign(bgr, bgr + static_cast<size_t>(w) * h * 3);
        }
        // Notified after the lock is released, so a woken waiter does not run straight into a held
        // mutex.
        p->changed.notify_all();
    }
    bool WaitCount(int n, std::chrono::milliseconds limit)
    {
        std::unique_lock lock(mutex);
        // Returns at once if the count is already reached and false when the limit passes. The
        // count runs from the start of the collector, not from this call.
        return changed.wait_for(lock, limit, [&] { return count >= n; });
    }
    int Count()
    {
        std::lock_guard lock(mutex);
        return count;
    }
};

// A file that cannot be opened gives an empty vector, which the callers' size checks catch.
std::vector<uint8_t> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The process id in the name keeps test processes running side by side out of each other's folder.
// The folder and everything in it go with the object.
struct TempFolder {
    fs::path path = fs::temp_directory_path() / ("vistrel-present-" + std::to_string(::getpid()));
    TempFolder() { fs::create_directories(path); }
    ~TempFolder() { fs::remove_all(path); }
};
}

TEST_F(PresentSession, WindowsShowTheLoadingAnimationUntilThereIsAPicture)
{
    LoadingAnimation::Image gif;
    ASSERT_TRUE(LoadingAnimation::DecodeGif(LoadingAnimation::BuiltInGif(), gif));
    // Wider than 48, or a frame at its own size could not be told from one scaled to 48 x 48. The
    // three frames are needed for the distinct count further down.
    ASSERT_GT(gif.width, 48);
    ASSERT_GE(gif.frames.size(), 3u);

    SilentListener listener;
    ASSERT_NE(listener.Port(), 0);
    PumpThread big, small;
    FrameTap bigTap(64), smallTap(64);
    VistrelHost_SetWindowSize(big.Window(), 200, 150);
    // Narrower than 48, so even the scaled frame is cut at the sides: left is (40 - 48) / 2 = -4,
    // and columns 4 to 43 of the 48 are visible.
    VistrelHost_SetWindowSize(small.Window(), 40, 60);
    VistrelHost_SetFrameTap(big.Window(), &FrameTap::Tap, &bigTap);
    VistrelHost_SetFrameTap(small.Window(), &FrameTap::Tap, &smallTap);
    const int handle = Open(listener.Port(), big.Window());
    ASSERT_GT(handle, 0);
    ASSERT_EQ(SDK_SetMulitVideoHwnd(handle, small.Window()), 0);
    // One full round of the GIF plus three, so a tap can also see the step from the last frame
    // back to the first.
    const size_t wanted = gif.frames.size() + 3;
    EXPECT_TRUE(bigTap.WaitCount(wanted, Scaled(5s)));
    EXPECT_TRUE(smallTap.WaitCount(wanted, Scaled(5s)));
    EXPECT_EQ(SDK_StopRealPlay(handle), 0);

    // Which GIF frame a window shows: black around it, the frame at its own size or at 48 x 48.
    auto frameShown = [&](const FrameTap::Frame& f) {
        const bool own = f.width >= gif.width && f.height >= gif.height;
        // One side length serves both directions, so at its own size the GIF is taken as square.
        const int size = own ? gif.width : 48;
        const int left = (f.width - size) / 2, top = (f.height - size) / 2;
        for (size_t n = 0; n < gif.frames.size(); ++n) {
            bool same = true;
            for (int y = 0; y < f.height && same; ++y)
                for (int x = 0; x < f.width && same; ++x) {
                    std::array<uint8_t, 3> want{0, 0, 0};
                    const int gx = x - left, gy = y - top;
                    if (gx >= 0 && gy >= 0 && gx < size && gy < size) {
                        // Nearest-neighbour lookup: multiplying before dividing keeps the integer
                        // result exact. For a GIF 96 wide shown at 48, column 5 reads source
                        // column 10.
                        const uint8_t* p = gif.frames[n].bgra.data() +
                                           (static_cast<size_t>(gy * gif.height / size) * gif.width +
                                            gx * gif.width / size) * 4;
                        // The GIF holds blue first while the tapped pixel is compared red first,
                        // hence the reversed order. Alpha plays no part.
                        want = {p[2], p[1], p[0]};
                    }
                    same = f.At(x, y) == want;
                }
            if (same)
                return static_cast<int>(n);
        }
        // No GIF frame matches every pixel. Of two identical GIF frames the lower index is
        // reported.
        return -1;
    };
    for (FrameTap* tap : {&bigTap, &smallTap}) {
        const auto frames = tap->Frames();
        ASSERT_GE(frames.size(), wanted);
        std::vector<int> shown;
        for (const auto& f : frames)
            shown.push_back(frameShown(f));
        std::set<int> distinct(shown.begin(), shown.end());
        EXPECT_EQ(distinct.count(-1), 0u) << "a window showed something else";
        EXPECT_GE(distinct.size(), 3u);
        for (size_t i = 1; i < shown.size(); ++i) {
            // Adding the frame count keeps the wrap positive: with 8 frames, 7 then 0 gives (0 - 7
            // + 8) % 8 = 1. A repeated frame gives 0, a skipped one 2, and a step back 7, so only
            // standing still or advancing by one passes.
            const int step = (shown[i] - shown[i - 1] + static_cast<int>(gif.frames.size())) %
                             static_cast<int>(gif.frames.size());
            EXPECT_TRUE(step == 0 || step == 1) << shown[i - 1] << " then " << shown[i];
        }
    }
}

TEST_F(PresentSession, CallbackDeliversTheAskedSizeOrTheDecodedSize)
{
    RtspTestServer server({"--width", "640", "--height", "360", "--pattern", "smpte"});
    ASSERT_TRUE(server.Ready());
    PumpThread window;
    const int handle = Open(static_cast<unsigned short>(server.Port()), window.Window());
    ASSERT_GT(handle, 0);
    struct Case {
        int askW, askH, gotW, gotH;
    };
    for (const Case& c : {Case{320, 240, 320, 240}, Case{0, 0, 640, 360}}) {
        SCOPED_TRACE(c.askW);
        // A new collector for each case, so the wait counts only pictures delivered since this
        // size was asked for.
        Pictures pictures;
        ASSERT_EQ(SDK_SetBMPCallBack(handle, c.askW, c.askH, &Pictures::Callback, &pictures), 0);
        ASSERT_TRUE(pictures.WaitCount(5, Scaled(10s)));
        // The callback must be gone before the collector leaves scope at the end of this round.
        ASSERT_EQ(SDK_SetBMPCallBack(handle, 0, 0, nullptr, nullptr), 0);
        PumpFor(100ms); // one call may still be under way
        std::lock_guard lock(pictures.mutex);
        EXPECT_EQ(pictures.width, c.gotW);
        EXPECT_EQ(pictures.height, c.gotH);
        EXPECT_EQ(pictures.last.size(), static_cast<size_t>(c.gotW) * c.gotH * 3);
        // Bottom row first: the pattern's top left is light grey, its bottom left is not.
        const uint8_t* top = pictures.last.data() + static_cast<size_t>(c.gotH - 1) * c.gotW * 3 + 9;
        const uint8_t* bottom = pictures.last.data() + 9;
        // Sums of three channels out of 765, so the byte order within a pixel does not matter.
        // Offset 9 is the fourth pixel of the row, a little away from the edge.
        EXPECT_GT(top[0] + top[1] + top[2], 450);
        EXPECT_LT(bottom[0] + bottom[1] + bottom[2], 300);
    }
    EXPECT_EQ(SDK_StopRealPlay(handle), 0);
}

TEST_F(PresentSession, CapturesOfAFrozenStreamAreIdenticalAndFailuresAreReported)
{
    TempFolder folder;
    // At 350 pixels a row has 1050 bytes, not a multiple of four, so the BMP file has to pad its
    // rows while the callback's picture has none.
    RtspTestServer server({"--width", "350", "--height", "200"});
    ASSERT_TRUE(server.Ready());
    PumpThread window;
    const int handle = Open(static_cast<unsigned short>(server.Port()), window.Window());
    ASSERT_GT(handle, 0);
    Pictures pictures;
    ASSERT_EQ(SDK_SetBMPCallBack(handle, 0, 0, &Pictures::Callback, &pictures), 0);
    ASSERT_TRUE(pictures.WaitCount(10, Scaled(10s)));
    server.Freeze();
    // Pictures already on their way settle; the receive time-out is seconds away.
    int settled = -1;
    // Ends once the count has stood still for 150 ms, or after 20 rounds, about 3 s. Starting at
    // -1 makes the first round run even with a count of zero.
    for (int i = 0; i < 20 && settled != pictures.Count(); ++i) {
        settled = pictures.Count();
        std::this_thread::sleep_for(150ms);
    }
    const fs::path a = folder.path / "a.bmp", b = folder.path / "b.bmp", j = folder.path / "c.jpg";
    ASSERT_EQ(SDK_CapturePicture(handle, 0, 0, a.c_str()), 0);
    ASSERT_EQ(SDK_CapturePicture(handle, 2, 0, b.c_str()), 0);
    ASSERT_EQ(SDK_CapturePicture(handle, 1, 85, j.c_str()), 0);
    const auto first = ReadAll(a);
    // 54 bytes of BMP headers, then 200 rows of 1050 bytes padded to 1052: 210454 in all.
    ASSERT_EQ(first.size(), 54u + 1052u * 200u);
    EXPECT_EQ(first, ReadAll(b));
    const auto jpeg = ReadAll(j);
    ASSERT_GE(jpeg.size(), 4u);
    // A JPEG file starts with the marker FF D8.
    EXPECT_EQ(jpeg[0], 0xff);
    EXPECT_EQ(jpeg[1], 0xd8);
    {
        std::lock_guard lock(pictures.mutex);
        ASSERT_EQ(pictures.last.size(), 350u * 200u * 3u);
        // Both hold the bottom row first, so row y is compared with row y and the two padding
        // bytes are left out. Row 1 starts at 1106 in the file and at 1050 in the callback's
        // picture.
        for (int y = 0; y < 200; ++y)
            ASSERT_TRUE(std::equal(first.begin() + 54 + y * 1052, first.begin() + 54 + y * 1052 + 1050,
                                   pictures.last.begin() + y * 1050))
                << "row " << y;
    }
    // Files that cannot be written: -1 and nothing left behind.
    const fs::path missing = folder.path / "no-such-folder" / "x.bmp";
    EXPECT_EQ(SDK_CapturePicture(handle, 0, 0, missing.c_str()), -1);
    EXPECT_EQ(SDK_CapturePicture(handle, 1, 50, missing.c_str()), -1);
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(SDK_StopRealPlay(handle), 0);
}

// Every picture of a stream as the callback delivers it.
struct AllPictures {
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> pictures;

    static void Callback(int, const unsigned char* bgr, int w, int h, void* user)
    {
        auto* p = static_cast<AllPictures*>(user);
        std::lock_guard lock(p->mutex);
        p->pictures.emplace_back(bgr, bgr + static_cast<size_t>(w) * h * 3);
    }
};

// 255 is the largest mean two byte pictures can reach, so a wrong size or an empty picture fails
// any sensible limit instead of passing as equal.
double MeanAbsDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size() || a.empty())
        return 255;
    uint64_t sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += static_cast<uint64_t>(std::abs(int(a[i]) - int(b[i])));
    return static_cast<double>(sum) / static_cast<double>(a.size());
}

// Pictures of several slices, also with the parameter sets repeated before every key slice (the demuxer
// then hands out one packet per slice): one whole picture per frame sent, equal to the one-slice stream's.
TEST_F(PresentSession, MultiSlicePicturesComeOutWholeOncePerFrameSent)
{
    constexpr int kFrames = 50;  // two key frames
    // Each call has its own server, window and session, so the runs share nothing. The checks
    // inside are EXPECT because ASSERT returns without a value and cannot stand in a lambda that
    // returns the pictures.
    auto play = [&](const std::vector<std::string>& extra) {
        std::vector<std::string> args{"--pattern", "smpte", "--frames", std::to_string(kFrames)};
        args.insert(args.end(), extra.begin(), extra.end());
        RtspTestServer server(args);
        EXPECT_TRUE(server.Ready());
        PumpThread window;
        auto pictures = std::make_unique<AllPictures>();
        const int handle = Open(static_cast<unsigned short>(server.Port()), window.Window());
        EXPECT_GT(handle, 0);
        EXPECT_EQ(SDK_SetBMPCallBack(handle, 0, 0, &AllPictures::Callback, pictures.get()), 0);
        // The stream ends by itself after its last frame.
        EXPECT_TRUE(window.Log().WaitStatus(VISTREL_STATUS_ENDED, Scaled(15s)));
        SDK_StopRealPlay(handle);
        std::lock_guard lock(pictures->mutex);
        // The result is built before the locals are destroyed, so the move still happens under the
        // lock.
        return std::move(pictures->pictures);
    };
    const auto reference = play({"--slices", "1"});
    // Its last picture is the yardstick for the later runs, and back() needs at least one.
    ASSERT_FALSE(reference.empty());
    const std::vector<std::vector<std::string>> cases = {
        {"--slices", "5"},
        {"--slices", "4", "--config-interval", "-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[1] + " slices" + (c.size() > 2 ? ", parameter sets before every key slice" : ""));
        const auto pictures = play(c);
        // The callback is set just after the session starts: at most the first picture can be missed;
        // the last may still wait for a next one that never comes.
        EXPECT_LE(pictures.size(), static_cast<size_t>(kFrames));
        EXPECT_GE(pictures.size(), static_cast<size_t>(kFrames - 2));
        // Every picture is held against the same reference, since the pattern hardly changes. A
        // mean of 8 leaves room for coding differences but not for a lost slice: one of five
        // slices off by 50 on average already gives 10.
        for (size_t k = 0; k < pictures.size(); ++k)
            EXPECT_LE(MeanAbsDifference(pictures[k], reference.back()), 8.0) << "picture " << k;
    }
}

// Local clients that connect to the command port and send nothing, or a byte now and then: the picture
// keeps its pace, the session lives and the host's own commands are still answered.
TEST_F(PresentSession, SilentAndDrippingCommandClientsNeitherFreezeNorEndTheLiveView)
{
    RtspTestServer server({});
    ASSERT_TRUE(server.Ready());
    PumpThread window;
    Pictures pictures;
    const int handle = Open(static_cast<unsigned short>(server.Port()), window.Window());
    ASSERT_GT(handle, 0);
    ASSERT_EQ(SDK_SetBMPCallBack(handle, 0, 0, &Pictures::Callback, &pictures), 0);
    ASSERT_TRUE(pictures.WaitCount(5, Scaled(10s)));
    int port = 0;
    {
        // The lock covers the lookup and the read of the port, and is released with this block,
        // before the clients start to connect.
        std::lock_guard lock(LiveSession::LiveLock());
        auto session = LiveSessionRegistry::Instance().FindLiveSession(handle);
        ASSERT_TRUE(session);
        port = session->commandPort;
    }
    auto connect = [port] {
        // Non-blocking, so connect returns at once and its result is not awaited. Until the
        // connection stands, the loop's recv gives -1, which leaves the client alone.
        UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        return fd;
    };
    // Even ones drip a byte every 100 ms; closed ones come back at once.
    constexpr int kClients = 10;
    std::vector<UniqueFd> clients(kClients);
    const int before = pictures.Count();
    const auto began = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - began < 10s) {
        for (int i = 0; i < kClients; ++i) {
            char byte = 0;
            // Zero means the session closed the connection, while -1 only means there is nothing
            // to read. A closed client is reset here and connected again in this same round.
            if (clients[i].Valid() && ::recv(clients[i].Get(), &byte, 1, MSG_DONTWAIT) == 0)
                clients[i].Reset();
            // Initially invalid, all clients connect in the first round. MSG_NOSIGNAL keeps a send
            // to a connection already closed from ending the test process with SIGPIPE.
            if (!clients[i].Valid())
                clients[i] = connect();
            else if (i % 2 == 0)
                ::send(clients[i].Get(), &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        std::this_thread::sleep_for(100ms);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const int shown = pictures.Count() - before;
    // Measured against the time really taken, since the loop overruns its 10 s a little: 10.0 s
    // asks for 24 * 10 - 10 = 230 pictures.
    EXPECT_GE(shown, static_cast<int>(24 * seconds) - 10) << shown << " pictures in " << seconds << " s";
    // A limit of zero asks only whether the end has already been reported.
    EXPECT_FALSE(window.Log().WaitStatus(VISTREL_STATUS_ENDED, 0ms));
    EXPECT_EQ(SDK_RedrawHwnd(handle, window.Window()), 0);
    clients.clear();
    EXPECT_EQ(SDK_StopRealPlay(handle), 0);
}

