// Threads meeting in the library: Cleanup against sessions in every state, concurrent stops, and
// cross-thread sends against windows and owner threads going away. Run under TSan and ASan.
#include "MessageLog.h"
#include "TestTime.h"
#include "PumpThread.h"
#include "RtspTestServer.h"
#include "SilentListener.h"
#include "live/LiveSessionRegistry.h"
#include "vistrel.h"
#include "window/HostWindowRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {
LiveSessionRegistry& Registry()
{
    return LiveSessionRegistry::Instance();
}
}

// Three sessions share the library when Cleanup starts: one opened against the silent listener,
// one playing into a window whose own thread pumps, and one stuck sending to a window that nobody
// pumps. Cleanup has to return in spite of the stuck one, which may finish later.
TEST(Races, CleanupWhileSessionsConnectPlayAndBlockInASend)
{
    SDK_VIDEO_Init();
    SilentListener silent;
    RtspTestServer server({});
    ASSERT_TRUE(server.Ready());
    PumpThread pumped;
    MessageLog unpumped; // owned by this thread, which does not pump until the end
    // The window belongs to the thread that creates it, here the test thread. A session's status
    // message to it therefore waits until this thread pumps, which is what holds the third session
    // in its send.
    HWND blocked = VistrelHost_CreateWindow(0, 8, 8, &MessageLog::Proc, &unpumped);
    const auto port = static_cast<unsigned short>(server.Port());

    int connecting = SDK_RealPlay("127.0.0.1", silent.Port(), nullptr, nullptr, 0, pumped.Window(), 1);
    int playing = SDK_RealPlay("127.0.0.1", port, nullptr, nullptr, 0, pumped.Window(), 1);
    int sending = SDK_RealPlay("127.0.0.1", port, nullptr, nullptr, 0, blocked, 0);
    ASSERT_GT(connecting, 0);
    ASSERT_GT(playing, 0);
    ASSERT_GT(sending, 0);
    ASSERT_TRUE(pumped.Log().WaitStatus(VISTREL_STATUS_FIRST_PICTURE, Scaled(10s)));
    // The unpumped session waits in its send.
    ASSERT_TRUE(WaitForPendingMessage(Scaled(10s))) << "no session waits in a send to the unpumped window";

    // Another thread keeps using the library while Cleanup runs.
    std::atomic<bool> stop{false};
    // The lambda captures locals by reference, so the thread is joined before they go out of
    // scope. Return values are ignored because Cleanup may remove either handle between two calls.
    std::thread user([&] {
        while (!stop) {
            SDK_SetVideoPos(playing, 1, 1, 0, 0);
            SDK_SetMulitVideoHwnd(connecting, pumped.Window());
        }
    });
    auto start = std::chrono::steady_clock::now();
    SDK_VIDEO_Cleanup();
    // This thread is inside Cleanup and cannot pump, so the blocked session cannot finish
    // meanwhile. The bound shows that Cleanup does not wait for it without limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 8s);
    stop = true;
    user.join();
    // After Cleanup a new session is refused with -1 until SDK_VIDEO_Init is called again.
    EXPECT_EQ(SDK_RealPlay("127.0.0.1", port, nullptr, nullptr, 0, 0, 1), -1);
    EXPECT_TRUE(pumped.Log().WaitStatus(VISTREL_STATUS_ENDED, Scaled(2s)));

    // The blocked session ends once its window's thread pumps.
    const auto limit = std::chrono::steady_clock::now() + Scaled(5s);
    // Each PumpFor lets the waiting send complete, after which the session's thread can run to its
    // end. The deadline turns a thread that never ends into a failed expectation instead of a
    // hang.
    while (Registry().RunningThreads() > 0 && std::chrono::steady_clock::now() < limit)
        PumpFor(50ms);
    EXPECT_EQ(Registry().RunningThreads(), 0);
    EXPECT_EQ(unpumped.StatusCount(VISTREL_STATUS_FIRST_PICTURE), 1);
    EXPECT_EQ(unpumped.StatusCount(VISTREL_STATUS_ENDED), 1);
    VistrelHost_DestroyWindow(blocked);

    SDK_VIDEO_Init();
    int again = SDK_RealPlay("127.0.0.1", silent.Port(), nullptr, nullptr, 0, 0, 1);
    // Handle numbers go on rising across Cleanup and Init, so a handle kept from before cannot
    // name a new session.
    EXPECT_GT(again, sending);
    EXPECT_EQ(SDK_StopRealPlay(again), 0);
    SDK_VIDEO_Cleanup();
    EXPECT_TRUE(Registry().WaitForThreads(5s));
}

TEST(Races, ConcurrentStopsOfOneSessionSucceedOnce)
{
    SDK_VIDEO_Init();
    SilentListener silent;
    int handle = SDK_RealPlay("127.0.0.1", silent.Port(), nullptr, nullptr, 0, 0, 1);
    ASSERT_GT(handle, 0);
    // Four threads stop the same handle at once. One call must take the session and return 0, and
    // the others must find it gone.
    std::vector<std::future<int>> stops;
    for (int i = 0; i < 4; ++i)
        stops.push_back(std::async(std::launch::async, [handle] { return SDK_StopRealPlay(handle); }));
    int succeeded = 0;
    for (auto& s : stops) {
        ASSERT_EQ(s.wait_for(5s), std::future_status::ready);
        // The comparison adds 1 for a call that returned 0 and nothing otherwise, so one winner
        // among four gives a sum of 1.
        succeeded += s.get() == 0;
    }
    EXPECT_EQ(succeeded, 1);
    SDK_VIDEO_Cleanup();
    EXPECT_TRUE(Registry().WaitForThreads(5s));
}

TEST(Races, SendersAreReleasedWhenWindowsAndOwnerThreadsGoAway)
{
    auto& windows = HostWindowRegistry::Instance();
    // Even rounds destroy the window on its owner thread. Odd rounds let the thread end with the
    // window still there. Both must release the four senders.
    for (int round = 0; round < 20; ++round) {
        MessageLog log;
        std::promise<HWND> created;
        std::promise<void> finish;
        std::thread owner([&] {
            HWND hwnd = VistrelHost_CreateWindow(0, 8, 8, &MessageLog::Proc, &log);
            created.set_value(hwnd);
            auto end = finish.get_future();
            // Pumps a little, then either destroys the window or just ends with sends waiting.
            for (int i = 0; i < 3; ++i) {
                VistrelHost_PumpMessages();
                std::this_thread::sleep_for(1ms);
            }
            if (round % 2 == 0)
                VistrelHost_DestroyWindow(hwnd);
            // The owner stays alive here without pumping, so sends that arrive after its three
            // pumps keep waiting until the window or the thread goes.
            end.wait_for(2s);
        });
        HWND hwnd = created.get_future().get();
        std::vector<std::future<intptr_t>> sends;
        for (int i = 0; i < 4; ++i)
            sends.push_back(std::async(std::launch::async,
                                       [&, hwnd] { return windows.SendMessage(hwnd, VISTREL_MSG_STATUS, 0, 1); }));
        std::this_thread::sleep_for(5ms);
        finish.set_value();
        owner.join();
        // The value a send returns is not checked, since it depends on whether the message was
        // pumped in time. What matters is that it returns.
        for (auto& s : sends)
            ASSERT_EQ(s.wait_for(2s), std::future_status::ready) << "round " << round;
        EXPECT_FALSE(windows.IsWindow(hwnd));
    }
}
