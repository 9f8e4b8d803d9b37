// Building blocks of the library that need no session: scheduler, NAL splitting, the credential URL,
// the host-window layer's SendMessage rules, and the presenter's shrinking by halves.
#include "h264videosink.h"
#include "hostwindowregistry.h"
#include "messagelog.h"
#include "pictureshrinker.h"
#include "pumpthread.h"
#include "rtspclient.h"
#include "sessionscheduler.h"

#include <gtest/gtest.h>

#include <future>
#include <poll.h>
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
    EXPECT_EQ(sent.wait_for(200ms), std::future_status::timeout);
    EXPECT_TRUE(log.Entries().empty());
    // The queue's descriptor is readable while the message waits.
    pollfd p{VistrelHost_MessageFd(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 1);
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

// The reference halving: rounded 2 x 2 means, an odd last column or row paired with itself.
std::vector<int> Halved(const std::vector<int>& in, int w, int h, int& ow, int& oh, bool chroma, int lumaWidth,
                        int lumaHeight)
{
    ow = chroma ? (lumaWidth / 2 + 1) / 2 : w / 2;
    oh = chroma ? (lumaHeight / 2 + 1) / 2 : h / 2;
    std::vector<int> out(static_cast<size_t>(ow) * oh);
    for (int y = 0; y < oh; ++y)
        for (int x = 0; x < ow; ++x) {
            const int x1 = std::min(2 * x + 1, w - 1), y1 = std::min(2 * y + 1, h - 1);
            const int sum = in[2 * y * w + 2 * x] + in[2 * y * w + x1] + in[y1 * w + 2 * x] + in[y1 * w + x1];
            out[static_cast<size_t>(y) * ow + x] = x1 == 2 * x ? (sum / 2 + 1) / 2 : (sum + 2) / 4;
        }
    return out;
}
}

TEST(PictureShrinker, HalvesForATargetOfExactlyHalfWithExactMeansAtOddSizes)
{
    struct Case {
        int width, height, targetWidth, targetHeight, halvings;
    };
    // Wide enough for the vector path, odd luma and chroma sizes; targets other than exactly half in
    // both directions, and none, are not halved.
    const Case cases[] = {{203, 77, 101, 38, 1},   {1920, 1080, 960, 540, 1}, {1919, 1079, 959, 539, 1},
                          {35, 9, 17, 4, 1},       {640, 360, 320, 90, 0},    {1920, 1080, 480, 270, 0},
                          {1920, 1080, 640, 360, 0}, {640, 360, 0, 0, 0}};
    std::mt19937 random(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " to " +
                     std::to_string(c.targetWidth) + "x" + std::to_string(c.targetHeight));
        const int cw = (c.width + 1) / 2, ch = (c.height + 1) / 2;
        const Plane planes[3] = {Plane(c.width, c.height, random), Plane(cw, ch, random), Plane(cw, ch, random)};
        Yuv420Planes source;
        for (int i = 0; i < 3; ++i) {
            source.planes[i] = planes[i].samples.data();
            source.strides[i] = planes[i].stride;
        }
        source.width = c.width;
        source.height = c.height;
        PictureShrinker shrinker;
        for (int pass = 0; pass < 2; ++pass) { // a second picture reuses the buffers
            const Yuv420Planes out = shrinker.Reduce(source, c.targetWidth, c.targetHeight);
            int expectWidth = c.width, expectHeight = c.height;
            for (int i = 0; i < 3; ++i) {
                std::vector<int> ref;
                int w = planes[i].width, h = planes[i].height, lw = c.width, lh = c.height;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        ref.push_back(planes[i].At(x, y));
                for (int k = 0; k < c.halvings; ++k) {
                    int ow = 0, oh = 0;
                    ref = Halved(ref, w, h, ow, oh, i > 0, lw, lh);
                    w = ow;
                    h = oh;
                    lw /= 2;
                    lh /= 2;
                }
                if (i == 0) {
                    expectWidth = w;
                    expectHeight = h;
                }
                int wrong = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        wrong += out.planes[i][static_cast<size_t>(y) * out.strides[i] + x] != ref[static_cast<size_t>(y) * w + x];
                EXPECT_EQ(wrong, 0) << "plane " << i;
            }
            EXPECT_EQ(out.width, expectWidth);
            EXPECT_EQ(out.height, expectHeight);
            if (c.halvings == 0)
                EXPECT_EQ(out.planes[0], source.planes[0]); // the picture itself, not a copy
        }
    }
}
