// Building blocks of the library that need no session: scheduler, NAL splitting, the credential URL,
// and the host-window layer's SendMessage rules.
#include "h264videosink.h"
#include "hostwindowregistry.h"
#include "messagelog.h"
#include "pumpthread.h"
#include "rtspclient.h"
#include "sessionscheduler.h"

#include <gtest/gtest.h>

#include <future>
#include <poll.h>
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
