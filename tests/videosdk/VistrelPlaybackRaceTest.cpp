// Stops racing playback threads that end by themselves, and cleanup while playbacks run.
#include "ExportFixture.h"
#include "playback/PlaybackList.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// No waits: a playback runs through its node as fast as it can decode.
class InstantClock : public PlaybackClock {
public:
    int64_t NowMs() override { return 0; }
    void WaitMs(int64_t) override {}
};

class PlaybackRace : public ::testing::Test {
protected:
    void SetUp() override
    {
        SDK_VIDEO_Init();
        PlaybackList::Instance().SetClock(std::make_shared<InstantClock>());
        f.AddClip(f.Clip("short.h264", 160, 120, 25, 0.4, 5), "160x120", 25, "2026-01-01 10:00:00");
    }
    void TearDown() override
    {
        SDK_VIDEO_Cleanup();
        PlaybackList::Instance().SetClock(nullptr);
    }
    int Play() const
    {
        // No window: the messages go nowhere, the thread never waits for a host.
        return SDK_PlayBack(ExportFixture::kDev, "2026-01-01 09:00:00", "2026-01-01 11:00:00", 0,
                            f.index.path().c_str());
    }
    ExportFixture f{1};
};

}  // namespace

TEST_F(PlaybackRace, StopWhileTheThreadEndsByItself)
{
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        const int handle = Play();
        ASSERT_GE(handle, 0);
        ASSERT_EQ(SDK_StartPlayBack(handle), 0);
        std::this_thread::sleep_for(std::chrono::microseconds(300 * (i % 10)));
        const int stopped = SDK_StopPlayBack(handle);
        EXPECT_TRUE(stopped == 0 || stopped == -1) << stopped;  // -1: it had already ended
        EXPECT_EQ(SDK_StopPlayBack(handle), -1);
    }
}

TEST_F(PlaybackRace, CleanupStopsRunningPlaybacks)
{
    const int a = Play();
    const int b = Play();
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_EQ(SDK_StartPlayBack(a), 0);
    SDK_VIDEO_Cleanup();
    EXPECT_EQ(SDK_StartPlayBack(a), -1);
    EXPECT_EQ(SDK_StopPlayBack(b), -1);
    SDK_VIDEO_Init();
    EXPECT_EQ(Play(), 0);  // both handles were given back: their threads ended
}
