// Building blocks of the library that need no session: scheduler, NAL splitting, the credential URL,
// the host-window layer's SendMessage rules, and the presenter's half-size conversion.
#include "MessageLog.h"
#include "PumpThread.h"
#include "TestTime.h"
#include "live/H264VideoSink.h"
#include "live/RtspClient.h"
#include "live/SessionScheduler.h"
#include "window/HostWindowRegistry.h"
#include "window/Yuv420ToBgra.h"

#include <gtest/gtest.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <array>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

TEST(SessionScheduler, RunsDueTasksInOrderAndHonoursUnscheduleAndReschedule)
{
    SessionScheduler scheduler;
    std::vector<int> ran;
    scheduler.ScheduleDelayedTask(20ms, [&] { ran.push_back(2); });
    scheduler.ScheduleDelayedTask(0ms, [&] { ran.push_back(1); });
    auto dropped = scheduler.ScheduleDelayedTask(0ms, [&] { ran.push_back(99); });
    scheduler.UnscheduleDelayedTask(dropped);
    EXPECT_EQ(dropped, 0u);
    SessionScheduler::TaskToken replaced = 0;
    scheduler.RescheduleDelayedTask(replaced, 0ms, [&] { ran.push_back(98); });
    scheduler.RescheduleDelayedTask(replaced, 30ms, [&] { ran.push_back(3); });
    scheduler.RunOnce();
    EXPECT_EQ(ran, std::vector<int>{1});
    std::this_thread::sleep_for(40ms);
    scheduler.RunOnce();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(scheduler.HasTask(replaced));
}

TEST(H264VideoSink, SplitsAnnexBIntoNalUnits)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> input;
        std::vector<std::vector<uint8_t>> units;
    };
    const std::vector<Case> cases = {
        {"four-byte codes", {0, 0, 0, 1, 0x67, 1, 2, 0, 0, 0, 1, 0x68, 3, 0, 0, 0, 1, 0x65, 4, 5},
         {{0x67, 1, 2}, {0x68, 3}, {0x65, 4, 5}}},
        {"three-byte codes", {0, 0, 1, 0x41, 9, 0, 0, 1, 0x41, 8}, {{0x41, 9}, {0x41, 8}}},
        {"no start code", {0x65, 1, 2}, {{0x65, 1, 2}}},
        {"empty units skipped", {0, 0, 0, 1, 0, 0, 0, 1, 0x65, 7}, {{0x65, 7}}},
        {"code at the very end", {0, 0, 1, 0x41, 3, 0, 0, 1}, {{0x41, 3}}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::vector<uint8_t>> units;
        H264VideoSink::SplitNalUnits(c.input.data(), c.input.size(),
                                     [&](const uint8_t* nal, size_t n) { units.emplace_back(nal, nal + n); });
        EXPECT_EQ(units, c.units) << c.name;
    }
}

TEST(RtspClient, CredentialsArePercentEncodedIntoTheFfmpegUrlOnly)
{
    struct Case {
        const char* user;
        const char* password;
        std::string expected;
    };
    const char* url = "rtsp://127.0.0.1:554/stream1";
    const std::vector<Case> cases = {
        {nullptr, "secret", url},
        {"", "secret", url},
        {"admin", nullptr, "rtsp://admin:@127.0.0.1:554/stream1"},
        {"admin", "p@ss:w/rd%", "rtsp://admin:p%40ss%3Aw%2Frd%25@127.0.0.1:554/stream1"},
        {"d\xc3\xa9v ice", "a~b.c-d_e", "rtsp://d%C3%A9v%20ice:a~b.c-d_e@127.0.0.1:554/stream1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RtspClient::BuildFfmpegUrl(url, c.user, c.password), c.expected) << (c.user ? c.user : "null");
}

class HostWindows : public ::testing::Test {
protected:
    HostWindowRegistry& registry = HostWindowRegistry::Instance();
};

TEST_F(HostWindows, SameThreadSendRunsTheProcedureDirectly)
{
    MessageLog log;
    log.SetReply(42);
    HWND hwnd = VistrelHost_CreateWindow(0, 10, 10, &MessageLog::Proc, &log);
    ASSERT_NE(hwnd, 0u);
    EXPECT_EQ(registry.SendMessage(hwnd, VISTREL_MSG_STATUS, 7, 102), 42);
    auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].thread, std::this_thread::get_id());
    EXPECT_EQ(entries[0].wParam, 7u);
    EXPECT_EQ(entries[0].lParam, 102);
    EXPECT_EQ(VistrelHost_DestroyWindow(hwnd), 0);
    EXPECT_EQ(VistrelHost_DestroyWindow(hwnd), -1);
}

TEST_F(HostWindows, CrossThreadSendArrivesOnlyWhenTheOwnerPumps)
{
    MessageLog log;
    log.SetReply(5);
    HWND hwnd = VistrelHost_CreateWindow(0, 10, 10, &MessageLog::Proc, &log);
    auto sent = std::async(std::launch::async, [&] { return registry.SendMessage(hwnd, VISTREL_MSG_STATUS, 1, 102); });
    // The queue's descriptor is readable while the message waits, and the send waits for the pump.
    ASSERT_TRUE(WaitForPendingMessage(Scaled(10s)));
    EXPECT_EQ(sent.wait_for(0ms), std::future_status::timeout);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(VistrelHost_PumpMessages(), 1);
    ASSERT_EQ(sent.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(sent.get(), 5);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].thread, std::this_thread::get_id());
    VistrelHost_DestroyWindow(hwnd);
}

TEST_F(HostWindows, SendsToUnknownDestroyedOrOrphanedWindowsReturnZeroAtOnce)
{
    MessageLog log;
    log.SetReply(9);
    // Unknown id.
    EXPECT_EQ(registry.SendMessage(0x7fffffff, VISTREL_MSG_STATUS, 0, 0), 0);

    // Destroyed while a cross-thread send waits: the sender is released with 0.
    HWND hwnd = VistrelHost_CreateWindow(0, 10, 10, &MessageLog::Proc, &log);
    auto waiting = std::async(std::launch::async, [&] { return registry.SendMessage(hwnd, VISTREL_MSG_STATUS, 0, 1); });
    EXPECT_EQ(waiting.wait_for(100ms), std::future_status::timeout);
    EXPECT_EQ(VistrelHost_DestroyWindow(hwnd), 0);
    ASSERT_EQ(waiting.wait_for(1s), std::future_status::ready);
    EXPECT_EQ(waiting.get(), 0);
    EXPECT_EQ(registry.SendMessage(hwnd, VISTREL_MSG_STATUS, 0, 1), 0);
    EXPECT_EQ(VistrelHost_PumpMessages(), 0);

    // The owner thread has ended: its windows are gone and sends return at once.
    PumpThread owner;
    HWND orphan = owner.Window();
    ASSERT_NE(orphan, 0u);
    owner.End();
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(registry.SendMessage(orphan, VISTREL_MSG_STATUS, 0, 1), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    EXPECT_FALSE(registry.IsWindow(orphan));
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(HostWindows, IdsAreNeverReusedAndBadArgumentsAreRefused)
{
    MessageLog log;
    HWND a = VistrelHost_CreateWindow(0, 1, 1, &MessageLog::Proc, &log);
    VistrelHost_DestroyWindow(a);
    HWND b = VistrelHost_CreateWindow(0, 1, 1, &MessageLog::Proc, &log);
    EXPECT_NE(a, 0u);
    EXPECT_GT(b, a);
    EXPECT_EQ(VistrelHost_CreateWindow(0, 1, 1, nullptr, nullptr), 0u);
    EXPECT_EQ(VistrelHost_CreateWindow(0, -1, 1, &MessageLog::Proc, &log), 0u);
    EXPECT_EQ(VistrelHost_SetWindowSize(b, 640, 480), 0);
    HostWindowRegistry::WindowInfo info;
    ASSERT_TRUE(registry.GetWindowInfo(b, info));
    EXPECT_EQ(info.width, 640);
    EXPECT_EQ(VistrelHost_SetWindowSize(a, 640, 480), -1);
    VistrelHost_DestroyWindow(b);
}

namespace {
// A plane of w x h random samples at a stride wider than w.
struct Plane {
    int width, height, stride;
    std::vector<uint8_t> samples;
    Plane(int w, int h, std::mt19937& random) : width(w), height(h), stride(w + 13), samples(static_cast<size_t>(stride) * h)
    {
        for (auto& s : samples)
            s = static_cast<uint8_t>(random());
    }
    int At(int x, int y) const { return samples[static_cast<size_t>(y) * stride + x]; }
};

// One BGRA pixel of a half-size canvas by the BT.601 formulas in floating point.
std::array<double, 3> ExpectedBgr(int luma, int u, int v, bool fullRange)
{
    const double y = fullRange ? luma : 1.164383 * (luma - 16);
    const double cb = u - 128, cr = v - 128;
    const double k[4] = {fullRange ? 1.772 : 2.017232, fullRange ? 0.344136 : 0.391762,
                         fullRange ? 0.714136 : 0.812968, fullRange ? 1.402 : 1.596027};
    auto clamp = [](double c) { return std::clamp(c, 0.0, 255.0); };
    return {clamp(y + k[0] * cb), clamp(y - k[1] * cb - k[2] * cr), clamp(y + k[3] * cr)};
}
}

TEST(Yuv420ToBgra, HalfSizeIsTheMeanLumaWithItsChromaSampleAtOddSizesAndBothRanges)
{
    struct Case {
        int width, height, canvasWidth, canvasHeight;
        bool converted;
    };
    // Vector path with a scalar tail, odd luma and chroma sizes, a picture too narrow for the vector
    // path; canvases other than exactly half are left alone.
    const Case cases[] = {{203, 77, 101, 38, true},   {1920, 1080, 960, 540, true}, {1919, 1079, 959, 539, true},
                          {35, 9, 17, 4, true},       {640, 360, 320, 90, false},   {1920, 1080, 480, 270, false},
                          {1920, 1080, 1920, 1080, false}, {2, 2, 1, 1, true}, {1, 1, 0, 0, false}};
    std::mt19937 random(7);
    for (const Case& c : cases)
        for (const bool fullRange : {false, true}) {
            SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " to " +
                         std::to_string(c.canvasWidth) + "x" + std::to_string(c.canvasHeight) +
                         (fullRange ? " full range" : " limited range"));
            const int cw = (c.width + 1) / 2, ch = (c.height + 1) / 2;
            const Plane planes[3] = {Plane(c.width, c.height, random), Plane(cw, ch, random), Plane(cw, ch, random)};
            Yuv420Planes picture;
            for (int i = 0; i < 3; ++i) {
                picture.planes[i] = planes[i].samples.data();
                picture.strides[i] = planes[i].stride;
            }
            picture.width = c.width;
            picture.height = c.height;
            const int stride = c.canvasWidth * 4 + 12;
            std::vector<uint8_t> pixels(static_cast<size_t>(stride) * std::max(1, c.canvasHeight), 0x5a);
            const BgraCanvas canvas{pixels.data(), c.canvasWidth, c.canvasHeight, stride};
            ASSERT_EQ(Yuv420ToBgra::ConvertHalf(picture, fullRange, canvas), c.converted);
            if (!c.converted) {
                EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0x5a), static_cast<long>(pixels.size()));
                continue;
            }
            int wrong = 0;
            for (int y = 0; y < c.canvasHeight; ++y) {
                for (int x = 0; x < c.canvasWidth; ++x) {
                    const int mean = (planes[0].At(2 * x, 2 * y) + planes[0].At(2 * x + 1, 2 * y) +
                                      planes[0].At(2 * x, 2 * y + 1) + planes[0].At(2 * x + 1, 2 * y + 1) + 2) / 4;
                    const auto want = ExpectedBgr(mean, planes[1].At(x, y), planes[2].At(x, y), fullRange);
                    const uint8_t* got = &pixels[static_cast<size_t>(y) * stride + 4 * x];
                    for (int k = 0; k < 3; ++k)
                        wrong += std::abs(got[k] - want[k]) > 1.0;
                    wrong += got[3] != 255;
                }
                // The row's padding is not written.
                wrong += std::count(pixels.begin() + static_cast<ptrdiff_t>(y) * stride + 4 * c.canvasWidth,
                                    pixels.begin() + static_cast<ptrdiff_t>(y + 1) * stride, 0x5a) != 12;
            }
            EXPECT_EQ(wrong, 0);
        }
}

TEST(Yuv420ToBgra, AgreesWithTheColoursLibswscaleGivesAtTheFullSize)
{
    // The presenter shows other window sizes through libswscale; a stream must not change colour when
    // its window is resized to half. Luma constant over each 2 x 2 block, so the half-size picture is
    // every second pixel of the full-size one.
    for (const bool fullRange : {false, true}) {
        SCOPED_TRACE(fullRange ? "full range" : "limited range");
        const int w = 256, h = 64;
        std::mt19937 random(11);
        std::vector<uint8_t> luma(static_cast<size_t>(w) * h), u(static_cast<size_t>(w / 2) * (h / 2)), v(u.size());
        for (int y = 0; y < h / 2; ++y)
            for (int x = 0; x < w / 2; ++x) {
                const uint8_t sample = static_cast<uint8_t>(random());
                for (int k = 0; k < 4; ++k)
                    luma[static_cast<size_t>(2 * y + k / 2) * w + 2 * x + k % 2] = sample;
                u[static_cast<size_t>(y) * (w / 2) + x] = static_cast<uint8_t>(random());
                v[static_cast<size_t>(y) * (w / 2) + x] = static_cast<uint8_t>(random());
            }
        const AVPixelFormat format = fullRange ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
        SwsContext* sws = sws_getContext(w, h, format, w, h, AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr, nullptr,
                                         nullptr);
        ASSERT_NE(sws, nullptr);
        std::vector<uint8_t> full(static_cast<size_t>(w) * h * 4);
        const uint8_t* src[4] = {luma.data(), u.data(), v.data(), nullptr};
        const int srcStrides[4] = {w, w / 2, w / 2, 0};
        uint8_t* dst[4] = {full.data(), nullptr, nullptr, nullptr};
        const int dstStrides[4] = {w * 4, 0, 0, 0};
        sws_scale(sws, src, srcStrides, 0, h, dst, dstStrides);
        sws_freeContext(sws);

        std::vector<uint8_t> half(static_cast<size_t>(w / 2) * (h / 2) * 4);
        Yuv420Planes picture;
        picture.planes[0] = luma.data();
        picture.planes[1] = u.data();
        picture.planes[2] = v.data();
        std::copy(srcStrides, srcStrides + 3, picture.strides);
        picture.width = w;
        picture.height = h;
        ASSERT_TRUE(Yuv420ToBgra::ConvertHalf(picture, fullRange, BgraCanvas{half.data(), w / 2, h / 2, w * 2}));
        int worst = 0;
        for (int y = 0; y < h / 2; ++y)
            for (int x = 0; x < w / 2; ++x)
                for (int k = 0; k < 4; ++k)
                    worst = std::max(worst, std::abs(half[(static_cast<size_t>(y) * (w / 2) + x) * 4 + k] -
                                                     full[(static_cast<size_t>(2 * y) * w + 2 * x) * 4 + k]));
        EXPECT_LE(worst, 3);
    }
}
