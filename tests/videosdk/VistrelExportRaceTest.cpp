// Export start, stop and Cleanup racing the export thread (run under ThreadSanitizer and AddressSanitizer).
#include "ExportFixture.h"
#include "PumpThread.h"
#include "TestTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

namespace {

const char* const kFrom = "2026-03-02 09:00:00";
const char* const kTo = "2026-03-02 11:00:00";

int Exports(const MessageLog& log, int wParam, int lParam)
{
    int n = 0;
    for (const auto& e : log.Entries())
        n += e.msg == VISTREL_MSG_EXPORT && static_cast<int>(static_cast<intptr_t>(e.wParam)) == wParam &&
             e.lParam == lParam;
    return n;
}

bool WaitForEnds(const MessageLog& log, int count, std::chrono::milliseconds limit = 30s)
{
    const auto deadline = std::chrono::steady_clock::now() + Scaled(limit);
    while (Exports(log, 0, 100) + Exports(log, -1, 0) < count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class ExportRace : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture.AddClip(fixture.Clip("r.h264", 160, 120, 25, 3, 25), "160x120", 25, "2026-03-02 10:00:00");
    }
    int Export(const std::string& out)
    {
        return SDK_ExportRecord(ExportFixture::kDev, kFrom, kTo, out.c_str(), fixture.index.path().c_str(),
                                pump.Window());
    }
    ExportFixture fixture{2};
    PumpThread pump;
};

}  // namespace

// Many callers at once, free-running or while an export is held in its first message: every start
// ends with exactly one last message, and a held export refuses every other start.
TEST_F(ExportRace, ConcurrentStartsNeverOverlap)
{
    std::atomic<int> started{0};
    for (int round = 0; round < 4; ++round) {
        const bool held = round % 2 == 1;
        if (held) {
            ASSERT_EQ(fixture.Export(kFrom, kTo, fixture.dir / ("h" + std::to_string(round) + ".mp4")), 1);
            ASSERT_TRUE(WaitForPendingMessage());
        }
        std::atomic<int> startedNow{0};
        std::vector<std::thread> callers;
        for (int t = 0; t < 4; ++t)
            callers.emplace_back([&, t] {
                if (Export(fixture.dir / ("o" + std::to_string(round) + "_" + std::to_string(t) + ".mp4")) == 1)
                    ++startedNow;
            });
        for (auto& c : callers)
            c.join();
        started += startedNow;
        if (held) {
            EXPECT_EQ(startedNow, 0);
            ASSERT_TRUE(fixture.PumpUntilEnd());
        } else {
            EXPECT_GE(startedNow, 1);
            ASSERT_TRUE(WaitForEnds(pump.Log(), started));
        }
    }
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(Exports(pump.Log(), 0, 100), started.load()) << "one last message per export";
}

// A stop racing the export's own end: whichever wins, nothing is left busy.
TEST_F(ExportRace, StopRacingTheEndLeavesNothingBusy)
{
    for (int round = 0; round < 6; ++round) {
        ASSERT_EQ(Export(fixture.dir / ("s" + std::to_string(round) + ".mp4")), 1);
        if (round % 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(round * 3));
        const int stopped = SDK_StopExport(0);
        EXPECT_TRUE(stopped == 0 || stopped == -1);
        ASSERT_TRUE(WaitForEnds(pump.Log(), round + 1));
    }
    ASSERT_EQ(Export(fixture.dir / "last.mp4"), 1);
    ASSERT_TRUE(WaitForEnds(pump.Log(), 7));
}

// Cleanup while the export runs: it is stopped first and Init brings the library back.
TEST_F(ExportRace, CleanupDuringAnExport)
{
    for (int round = 0; round < 3; ++round) {
        SDK_VIDEO_Init();
        ASSERT_EQ(Export(fixture.dir / ("c" + std::to_string(round) + ".mp4")), 1);
        SDK_VIDEO_Cleanup();
        EXPECT_EQ(SDK_StopExport(0), -1) << "no export runs after Cleanup";
        ASSERT_TRUE(WaitForEnds(pump.Log(), round + 1));
    }
}
