// The command-port table of a process: 255 slots, never given back after a session started.
#include "live/LiveSessionRegistry.h"
#include "vistrel.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(PortSlots, The256thSessionOfAProcessIsRefusedEvenAfterStops)
{
    SDK_VIDEO_Init();
    int previous = 0;
    for (int i = 1; i <= 255; ++i) {
        // Port 1 on the loopback refuses at once: each session ends by itself.
        int handle = SDK_RealPlay("127.0.0.1", 1, nullptr, nullptr, 0, 0, 1);
        ASSERT_GT(handle, previous) << "session " << i;
        previous = handle;
        SDK_StopRealPlay(handle);
    }
    EXPECT_EQ(LiveSessionRegistry::Instance().NextFreePortSlot(), -1);
    EXPECT_EQ(SDK_RealPlay("127.0.0.1", 1, nullptr, nullptr, 0, 0, 1), -1);
    SDK_VIDEO_Cleanup();
    EXPECT_TRUE(LiveSessionRegistry::Instance().WaitForThreads(10s));
}
