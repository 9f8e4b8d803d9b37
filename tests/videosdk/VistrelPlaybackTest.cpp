// Playback of recorded nodes made with vistrel-mkstore add-clip, paced by a fake clock.
#include "AnnexBReader.h"
#include "ExportFixture.h"
#include "FakePlaybackClock.h"
#include "FrameTap.h"
#include "NumberedPictures.h"
#include "PlaybackWindow.h"
#include "TestTime.h"
#include "playback/PlaybackEngine.h"
#include "playback/PlaybackList.h"
#include "store/RecordIndex.h"
#include "store/RecordTime.h"
#include "store/RecordWriter.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <limits>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

class Playback : public ::testing::Test {
protected:
    void SetUp() override
    {
        SDK_VIDEO_Init();
        PlaybackList::Instance().SetClock(clock);
        // Three nodes of three seconds each, one after the other, a key frame each second.
        const std::string clip = f.Clip("three.h264", 320, 240, 25, 3, 25);
        for (const char* start : {"2026-01-01 10:00:00", "2026-01-01 10:00:03", "2026-01-01 10:00:06"})
            f.AddClip(clip, "320x240", 25, start);
    }
    void TearDown() override
    {
        SDK_VIDEO_Cleanup();
        PlaybackList::Instance().SetClock(nullptr);
    }
    void CheckWholeRun(int handle);
    int Play(const char* start = "2026-01-01 09:00:00", const char* end = "2026-01-01 11:00:00")
    {
        return SDK_PlayBack(ExportFixture::kDev, start, end, window.hwnd, f.index.path().c_str());
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    ExportFixture f{4};  // the fourth stays free for a recording
    PlaybackWindow window;
};

}  // namespace

TEST_F(Playback, PlaysTheNodesInOrderWithOnePositionPerRecordedSecondThenEnds)
{
    // The fake clock at speed 1, then the real one at speed 4: the same messages.
    for (const bool real : {false, true}) {
        SCOPED_TRACE(real ? "real clock, speed 4" : "fake clock");
        window.messages.clear();
        if (real)
            PlaybackList::Instance().SetClock(nullptr);
        const int handle = Play();
        ASSERT_GE(handle, 0);
        if (real) {
            ASSERT_EQ(SDK_SetPlayBackSpeed(handle, 4.0f), 0);
        }
        ASSERT_EQ(SDK_StartPlayBack(handle), 0);
        const auto began = std::chrono::steady_clock::now();
        ASSERT_TRUE(window.PumpUntil([&] { return window.Ended(); }));
        if (real) {
            // 9 s recorded at speed 4.
            const auto took = std::chrono::steady_clock::now() - began;
            EXPECT_GT(took, 1800ms);
            EXPECT_LT(took, Scaled(6s));
        }
        CheckWholeRun(handle);
    }
}

void Playback::CheckWholeRun(int handle)
{
    const auto& m = window.messages;
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.front().msg, static_cast<unsigned>(VISTREL_MSG_PICTURE_SIZE));
    EXPECT_EQ(m.front().w, 320);
    EXPECT_EQ(m.front().l, 240);
    EXPECT_EQ(m.back().msg, static_cast<unsigned>(VISTREL_MSG_PLAYBACK_END));
    EXPECT_EQ(m.back().w, handle);
    EXPECT_EQ(m.back().l, 5);
    std::vector<std::string> expected;
    for (int second = 0; second <= 8; ++second)
        expected.push_back("2026-01-01 10:00:0" + std::to_string(second));
    EXPECT_EQ(window.Times(), expected);
    int ends = 0, sizes = 0;
    for (const auto& x : m) {
        ends += x.msg == VISTREL_MSG_PLAYBACK_END;
        sizes += x.msg == VISTREL_MSG_PICTURE_SIZE;
    }
    EXPECT_EQ(ends, 1);   // the second node follows the first without an end
    EXPECT_EQ(sizes, 1);  // one size for the whole playback
}

TEST(PlaybackPacing, WaitsFollowTheDelayTheElapsedTimeAndTheSpeed)
{
    const struct {
        int64_t delay, elapsed;
        float speed;
        int64_t wait;
    } cases[] = {
        {40, 0, 1.0f, 40},   {40, 10, 1.0f, 30},  {40, 50, 1.0f, 0},    {40, 0, 0.5f, 80},
        {40, 0, 3.0f, 13},   {2000, 0, 1.0f, 30}, {2000, 0, 2.0f, 15},  {1000, 0, 1.0f, 1000},
        {1001, 0, 1.0f, 30}, {0, 0, 1.0f, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlaybackEngine::PacingWait(c.delay, c.elapsed, c.speed), c.wait)
            << c.delay << " " << c.elapsed << " " << c.speed;
}

TEST_F(Playback, WaitsAreTheRecordedDelayDividedByTheSpeed)
{
    const struct {
        float speed;
        int64_t wait;
    } cases[] = {{0.5f, 80}, {1.0f, 40}, {2.0f, 20}, {4.0f, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        auto fresh = std::make_shared<FakeClock>();
        PlaybackList::Instance().SetClock(fresh);
        window.messages.clear();
        const int handle = Play("2026-01-01 10:00:00", "2026-01-01 10:00:01");
        ASSERT_GE(handle, 0);
        // The start follows at once: it takes the command slot, and the speed still holds.
        ASSERT_EQ(SDK_SetPlayBackSpeed(handle, c.speed), 0);
        ASSERT_EQ(SDK_StartPlayBack(handle), 0);
        ASSERT_TRUE(window.PumpUntil([&] { return window.Ended(); }));
        const auto waits = fresh->Waits();
        ASSERT_GE(waits.size(), 40u);  // pictures of the first node, then those of the others
        for (int64_t w : waits)
            EXPECT_EQ(w, c.wait);
    }
}

TEST_F(Playback, SeekShowsTheKeyFrameInTheThirdNodeAndASeekOutsideChangesNothing)
{
    const int handle = Play();
    ASSERT_GE(handle, 0);
    ASSERT_EQ(SDK_PausePlayBack(handle), 0);
    ASSERT_EQ(SDK_SetPlayBackPos(handle, "2026-01-01T10:00:07"), 0);
    ASSERT_TRUE(window.PumpUntil([&] { return !window.Times().empty(); }));
    EXPECT_EQ(window.Times(), std::vector<std::string>{"2026-01-01 10:00:07"});
    EXPECT_EQ(window.messages.front().msg, static_cast<unsigned>(VISTREL_MSG_PICTURE_SIZE));  // shown while paused

    ASSERT_EQ(SDK_SetPlayBackPos(handle, "2027-06-01 00:00:00"), 0);
    ASSERT_EQ(SDK_SetPlayBackPos(handle, "not a time"), 0);  // keeps the previous seek time
    EXPECT_FALSE(window.PumpUntil([&] { return window.Times().size() > 1; }, 300ms));

    ASSERT_EQ(SDK_StartPlayBack(handle), 0);
    ASSERT_TRUE(window.PumpUntil([&] { return window.Ended(); }));
    // The rest of the third node.
    EXPECT_EQ(window.Times(), (std::vector<std::string>{"2026-01-01 10:00:07", "2026-01-01 10:00:08"}));
    EXPECT_EQ(window.messages.back().l, 5);
}

TEST_F(Playback, StopOnTheWindowThreadHandlesThePendingPosition)
{
    const int handle = Play();
    ASSERT_GE(handle, 0);
    ASSERT_EQ(SDK_StartPlayBack(handle), 0);
    ASSERT_TRUE(WaitForPendingMessage());  // the playback waits in its send
    EXPECT_EQ(SDK_StopPlayBack(handle), 0);
    EXPECT_FALSE(window.messages.empty());  // delivered during the stop
    ASSERT_TRUE(window.Ended());
    EXPECT_EQ(window.messages.back().l, 2);  // stopped while playing
}

TEST_F(Playback, HandlesAreDistinctAndBadArgumentsFail)
{
    const int a = Play();
    const int b = Play();
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b);
    for (float speed : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_EQ(SDK_SetPlayBackSpeed(a, speed), -1) << speed;
    const int unknown = 99;
    EXPECT_EQ(SDK_StartPlayBack(unknown), -1);
    EXPECT_EQ(SDK_PausePlayBack(unknown), -1);
    EXPECT_EQ(SDK_SetPlayBackSpeed(unknown, 1.0f), -1);
    EXPECT_EQ(SDK_SetPlayBackPos(unknown, "2026-01-01 10:00:00"), -1);
    EXPECT_EQ(SDK_RedrawPlayBack(unknown, 0), -1);
    EXPECT_EQ(SDK_StopPlayBack(unknown), -1);
    EXPECT_EQ(SDK_PlayBack(ExportFixture::kDev, "2026-01-01 09:00:00", "2026-01-01 11:00:00", window.hwnd,
                           (f.dir / "missing.db").c_str()),
              -1);

    EXPECT_EQ(SDK_StopPlayBack(a), 0);
    const int c = Play();  // a's handle is free again, b's is not
    EXPECT_EQ(c, a);
    EXPECT_EQ(SDK_StopPlayBack(b), 0);
    EXPECT_EQ(SDK_StopPlayBack(c), 0);
}

TEST_F(Playback, ANodeThatCannotBeOpenedEndsWith6AndARangeWithoutNodesEndsSilently)
{
    // A file that is gone, and a FIFO (which must not hold the open).
    const int64_t file = f.index.AddFile(f.dir / "gone.bin");
    ASSERT_EQ(::mkfifo((f.dir / "fifo.bin").c_str(), 0600), 0);
    const int64_t fifo = f.index.AddFile(f.dir / "fifo.bin");
    for (const int64_t container : {file, fifo}) {
        SCOPED_TRACE(container == file ? "missing" : "FIFO");
        window.messages.clear();
        ASSERT_TRUE(f.index.Exec("update FileNodeIndexTbl set devId = 0 where startTime = '2026-01-01 10:00:09';"));
        const int64_t node = f.index.AddNode(container, 0, static_cast<int64_t>(ExportFixture::kNodeLength), 3);
        ASSERT_GT(node, 0);
        ASSERT_TRUE(f.index.Exec("update FileNodeIndexTbl set startTime = '2026-01-01 10:00:09', endTime = "
                                 "'2026-01-01 10:00:10', devId = 7 where Id = " +
                                 std::to_string(node) + ";"));
        const int handle = Play();
        ASSERT_GE(handle, 0);
        ASSERT_EQ(SDK_StartPlayBack(handle), 0);
        ASSERT_TRUE(window.PumpUntil([&] { return window.Ended(); }));
        EXPECT_EQ(window.Times().size(), 9u);  // the three good nodes first
        EXPECT_EQ(window.messages.back().l, 6);
    }

    window.messages.clear();
    const int empty = Play("2030-01-01 00:00:00", "2030-01-02 00:00:00");
    ASSERT_GE(empty, 0);
    // The thread ends by itself: the handle becomes unknown, no message is sent.
    const auto deadline = std::chrono::steady_clock::now() + Scaled(5s);
    while (SDK_RedrawPlayBack(empty, 0) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(SDK_RedrawPlayBack(empty, 0), -1);
    EXPECT_FALSE(window.PumpUntil([&] { return !window.messages.empty(); }, 200ms));
}

// A recorder killed at any moment leaves a node taken; the next process that opens the index closes it
// from its header, so search, playback and export see every picture written, with no tool run. While the
// recorder lives, a reader in another process leaves its node alone.
TEST_F(Playback, ARecordingKilledMidWriteIsFoundPlayedAndExportedByTheNextProcess)
{
    std::ifstream in(f.Clip("live.h264", 320, 240, 25, 8, 25), std::ios::binary);
    AnnexBReader reader(std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    const std::string from = RecordTime::Format(RecordTime::FromTime64(RecordTime::ToTime64(RecordTime::NowUtc()) - 60));
    int ack[2];
    ASSERT_EQ(pipe2(ack, O_CLOEXEC), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(ack[0]);
        RecordWriter w;
        if (w.Start(f.index.path().c_str(), ExportFixture::kDev) != 0)
            _exit(2);
        std::vector<uint8_t> unit;
        uint32_t type = 0;
        for (uint32_t picture = 0; reader.NextAccessUnit(unit, type); ++picture) {
            if (w.WriteFrame(unit.data(), static_cast<uint32_t>(unit.size()), picture * 40000, type, 320, 240) != 0)
                _exit(3);
            if (write(ack[1], &picture, sizeof picture) != sizeof picture)
                _exit(4);
            usleep(20000);
        }
        pause();  // killed by the test
        _exit(0);
    }
    close(ack[1]);
    uint32_t acked = 0;
    auto waitFor = [&](uint32_t count) {
        const auto deadline = std::chrono::steady_clock::now() + Scaled(20s);
        while (acked < count && std::chrono::steady_clock::now() < deadline) {
            pollfd p{ack[0], POLLIN, 0};
            uint32_t picture = 0;
            if (::poll(&p, 1, 100) > 0 && read(ack[0], &picture, sizeof picture) == sizeof picture)
                acked = picture + 1;
        }
        return acked >= count;
    };
    const int64_t node = 4;  // the fixture's three clips take the first three
    EXPECT_TRUE(waitFor(20));
    EXPECT_NE(RecordIndex::Open(f.index.path()), nullptr);
    EXPECT_EQ(f.index.State(node), 1) << "a live recorder's node was closed by a reader";
    EXPECT_TRUE(waitFor(60));
    kill(pid, SIGKILL);
    EXPECT_EQ(ChildProcess::Wait(pid, 10s), -1) << "the recorder ended by itself";
    // The writer is gone: the pipe ends after the last acknowledgement.
    for (uint32_t picture = 0; read(ack[0], &picture, sizeof picture) == sizeof picture;)
        acked = picture + 1;
    close(ack[0]);
    ASSERT_GE(acked, 60u);
    EXPECT_EQ(f.index.State(node), 1);
    const std::string to = RecordTime::Format(RecordTime::FromTime64(RecordTime::ToTime64(RecordTime::NowUtc()) + 60));

    const std::string out = f.dir / "crash.mp4";
    ASSERT_EQ(f.Export(from, to, out), 1);
    ASSERT_EQ(f.PumpUntilEnd(), (std::pair{0, 100}));
    EXPECT_EQ(f.index.State(node), 3);
    EXPECT_GE(std::stoi(f.Probe(out, "nb_read_frames", true)), static_cast<int>(acked));
    f.ExpectDecodesCleanly(out);

    const int handle = Play(from.c_str(), to.c_str());
    ASSERT_GE(handle, 0);
    ASSERT_EQ(SDK_StartPlayBack(handle), 0);
    ASSERT_TRUE(window.PumpUntil([&] { return window.Ended(); }));
    EXPECT_EQ(window.messages.front().msg, static_cast<unsigned>(VISTREL_MSG_PICTURE_SIZE));
    EXPECT_EQ(window.messages.back().l, 5);
    EXPECT_FALSE(window.Times().empty());
}

// The container is cut short while its first node plays: the playback ends with 6 and the host lives.
TEST_F(Playback, AContainerCutShortDuringPlaybackEndsWith6)
{
    const int handle = Play();
    ASSERT_GE(handle, 0);
    ASSERT_EQ(SDK_StartPlayBack(handle), 0);
    // The thread is held in its first message: the first node is open and mapped.
    ASSERT_TRUE(WaitForPendingMessage());
    ASSERT_EQ(::truncate((f.dir / "store.bin").c_str(), static_cast<off_t>(RecordStore::kIndexSize + 4096)), 0);
    ASSERT_TRUE(window.PumpUntil([&] { return window.Ended(); }));
    EXPECT_EQ(window.messages.back().l, 6);
}

TEST_F(Playback, ADecoderThatCannotBeOpenedEndsWith6AtOnce)
{
    PlaybackList::Instance().SetDecoderCodec(AV_CODEC_ID_NONE);
    const int handle = Play();
    PlaybackList::Instance().SetDecoderCodec(-1);
    ASSERT_GE(handle, 0);
    // Idle, never started: the end comes by itself, with nothing shown before it.
    ASSERT_TRUE(window.PumpUntil([&] { return window.Ended(); }, 5s));
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].w, handle);
    EXPECT_EQ(window.messages[0].l, 6);
    // The thread ends by itself: the handle becomes unknown.
    const auto deadline = std::chrono::steady_clock::now() + Scaled(5s);
    while (SDK_RedrawPlayBack(handle, 0) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(SDK_StopPlayBack(handle), -1);
    const int next = Play();  // the decoder opens again for later playbacks
    ASSERT_GE(next, 0);
    EXPECT_EQ(SDK_StopPlayBack(next), 0);
}

namespace {

// Pictures that tell their own number, in four slices each.
class SlicedPlayback : public ::testing::Test {
protected:
    static constexpr int kPerNode = 75;

    void SetUp() override
    {
        SDK_VIDEO_Init();
        PlaybackList::Instance().SetClock(clock);
        ASSERT_EQ(VistrelHost_SetWindowSize(window.hwnd, NumberedPictures::kWidth, NumberedPictures::kHeight), 0);
        ASSERT_EQ(VistrelHost_SetFrameTap(window.hwnd, &FrameTap::Tap, &tap), 0);
        // Three nodes of 3 s at 25 fps, key frames each second: pictures 0-74, 75-149, 150-224.
        const char* starts[] = {"2026-01-01 10:00:00", "2026-01-01 10:00:03", "2026-01-01 10:00:06"};
        for (int node = 0; node < 3; ++node) {
            const std::string clip = f.dir / ("node" + std::to_string(node) + ".h264");
            ASSERT_TRUE(NumberedPictures::Make(clip, node * kPerNode, kPerNode, 4));
            f.AddClip(clip, "160x120", 25, starts[node]);
        }
    }
    void TearDown() override
    {
        SDK_VIDEO_Cleanup();
        VistrelHost_SetFrameTap(window.hwnd, nullptr, nullptr);
        PlaybackList::Instance().SetClock(nullptr);
    }
    std::vector<int> Shown() const { return NumberedPictures::Read(tap.Frames()); }
    static std::vector<int> Range(int first, int last) { return NumberedPictures::Range(first, last); }
    int Play()
    {
        return SDK_PlayBack(ExportFixture::kDev, "2026-01-01 09:00:00", "2026-01-01 11:00:00", window.hwnd,
                            f.index.path().c_str());
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    ExportFixture f{3};
    PlaybackWindow window;
    FrameTap tap{300};
};

}  // namespace

TEST_F(SlicedPlayback, WholePicturesPlayAcrossNodesInOrderAndSeekLandsOnTheKeyPictureOfTheRightNode)
{
    {
        SCOPED_TRACE("whole run");
        const int handle = Play();
        ASSERT_GE(handle, 0);
        ASSERT_EQ(SDK_StartPlayBack(handle), 0);
        ASSERT_TRUE(window.PumpUntil([&] { return window.Ended(); }));
        EXPECT_EQ(Shown(), Range(0, 3 * kPerNode - 1));  // no picture lost, repeated or partly shown
        std::vector<std::string> seconds;
        for (int second = 0; second <= 8; ++second)
            seconds.push_back("2026-01-01 10:00:0" + std::to_string(second));
        EXPECT_EQ(window.Times(), seconds);  // a picture of four slices is one picture of time
        EXPECT_EQ(clock->Waits(), std::vector<int64_t>(3 * kPerNode - 1, 40));
        EXPECT_EQ(window.messages.back().l, 5);
    }
    {
        SCOPED_TRACE("seek into the third node while paused");
        window.messages.clear();
        const size_t before = tap.Count();
        const int handle = Play();
        ASSERT_GE(handle, 0);
        ASSERT_EQ(SDK_PausePlayBack(handle), 0);
        ASSERT_EQ(SDK_SetPlayBackPos(handle, "2026-01-01 10:00:07"), 0);
        ASSERT_TRUE(window.PumpUntil([&] { return !window.Times().empty(); }));
        std::vector<int> shown = Shown();
        shown.erase(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(before));
        EXPECT_EQ(shown, std::vector<int>{175});  // the key picture one second into the third node
        EXPECT_EQ(window.Times(), std::vector<std::string>{"2026-01-01 10:00:07"});

        ASSERT_EQ(SDK_StartPlayBack(handle), 0);
        ASSERT_TRUE(window.PumpUntil([&] { return window.Ended(); }));
        shown = Shown();
        shown.erase(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(before) + 1);
        EXPECT_EQ(shown, Range(175, 3 * kPerNode - 1));  // played on from the picture the seek showed
        EXPECT_EQ(window.messages.back().l, 5);
    }
}

// A redraw before the first picture fills the window black; after it, the picture shown last is
// presented again: paused on a seek's picture, and between two played pictures.
TEST_F(SlicedPlayback, ARedrawPresentsTheLastPictureAgainAndBeforeTheFirstFillsTheWindowBlack)
{
    const int handle = Play();
    ASSERT_GE(handle, 0);
    ASSERT_EQ(SDK_RedrawPlayBack(handle, 0), 0);
    ASSERT_TRUE(tap.WaitCount(1, Scaled(10s)));
    const FrameTap::Frame black = tap.Last();
    ASSERT_EQ(black.width, NumberedPictures::kWidth);
    ASSERT_EQ(black.height, NumberedPictures::kHeight);
    int notBlack = 0;
    for (int y = 0; y < black.height; ++y)
        for (int x = 0; x < black.width; ++x)
            notBlack += black.At(x, y) != std::array<uint8_t, 3>{0, 0, 0};
    EXPECT_EQ(notBlack, 0);
    EXPECT_TRUE(window.messages.empty());  // nothing was decoded for it

    ASSERT_EQ(SDK_PausePlayBack(handle), 0);
    ASSERT_EQ(SDK_SetPlayBackPos(handle, "2026-01-01 10:00:07"), 0);
    ASSERT_TRUE(window.PumpUntil([&] { return !window.Times().empty(); }, Scaled(20s)));
    ASSERT_EQ(tap.Count(), 2u);
    const FrameTap::Frame seek = tap.Last();
    for (size_t redraws = 1; redraws <= 2; ++redraws) {
        ASSERT_EQ(SDK_RedrawPlayBack(handle, 0), 0);
        ASSERT_TRUE(tap.WaitCount(2 + redraws, Scaled(10s)));
        EXPECT_EQ(tap.Last().bgra, seek.bgra) << "redraw " << redraws << " shows another picture";
    }

    // Played on to the first picture of the next second, whose position message holds the thread
    // while the redraw is asked for; it is carried out before the next picture.
    ASSERT_EQ(SDK_StartPlayBack(handle), 0);
    ASSERT_TRUE(WaitForPendingMessage(Scaled(10s)));
    ASSERT_EQ(SDK_RedrawPlayBack(handle, 0), 0);
    ASSERT_TRUE(window.PumpUntil([&] { return window.Ended(); }, Scaled(20s)));
    // The seek's picture, its two redraws, then the run from it (the seek's picture played first).
    std::vector<int> expected{175, 175, 175};
    const std::vector<int> played = Range(175, 3 * kPerNode - 1);
    expected.insert(expected.end(), played.begin(), played.end());
    expected.insert(std::find(expected.begin(), expected.end(), 200), 200);
    std::vector<int> shown = Shown();
    ASSERT_FALSE(shown.empty());
    shown.erase(shown.begin());  // the black fill
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(window.Times(), (std::vector<std::string>{"2026-01-01 10:00:07", "2026-01-01 10:00:08"}));
}
