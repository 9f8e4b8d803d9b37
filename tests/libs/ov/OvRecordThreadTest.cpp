// Starting, stopping and destroying recorders while camera and pushed frames flow.
#include "DeviceTestSupport.h"
#include "HandleTable.h"
#include "RecordTestSupport.h"
#include "VideoRecorder.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

TEST(RecordThreads, StartStopAndDestroyWhileFramesFlow)
{
    DemoEnv env("1");
    ASSERT_EQ(ovInitDevs(nullptr, nullptr), 0);
    const CamDevice dev = ovCreateDevice(1, 0);
    ASSERT_EQ(ovStartPreview(dev, nullptr, nullptr, nullptr, nullptr, 3, 2, 0, 0, 0, 2), 0);
    QTemporaryDir dir;

    std::atomic<CamVideoCap> current{0};
    std::atomic<int> accepted{0}; // pictures the current recorder accepted
    std::atomic<bool> done{false};
    // Pushes into whichever recorder is current, including stale and stopped ones, at about a
    // camera's pace (nothing is asserted on it).
    std::thread pusher([&] {
        std::vector<uint8_t> rows(160 * 3 * 120, 90);
        while (!done.load()) {
            if (ovVideoCapWriteVideoFrameWIFI(current.load(), rows.data(), int(rows.size()), 160 * 3, 3) == 0)
                accepted.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    for (int i = 0; i < 3; ++i) {
        const std::string path = dir.filePath(QString("t%1.mp4").arg(i)).toStdString();
        const CamVideoCap cap = ovCreatVideoCap();
        ASSERT_EQ(ovVideoCapAddVideoSrc(cap, dev, 0, 0, 160, 120, 1, 255), 0);
        ASSERT_EQ(ovVideoCapAddVideoSrcWIFI(cap, 160, 120, 160, 120, 1, 255), 0);
        const VideoCapParams p = recordParams(path, 15, 320, 240);
        ASSERT_EQ(ovVideoCapPreCap(cap, &p), 0);
        ASSERT_EQ(ovVideoCapStart(cap), 0);
        accepted.store(0);
        current.store(cap);
        // Pushed pictures and the camera's flow into it while it is stopped or destroyed.
        ASSERT_TRUE(eventually([&] { return accepted.load() >= 20; })) << "the recorder accepted no pushed pictures";
        if (i % 2 == 0) {
            EXPECT_EQ(ovVideoCapStop(cap), 0);
            EXPECT_EQ(ovDestroyVideoCap(cap), 0);
        } else {
            // Destroyed while running, from another thread: the file is still finished.
            std::thread([cap] { ovDestroyVideoCap(cap); }).join();
        }
        // Decoded in process: a sanitizer build cannot start programs from threaded tests.
        std::vector<VideoPicture> pics;
        EXPECT_TRUE(decodePictures(path, pics)) << path;
    }
    done.store(true);
    pusher.join();
    ovStopPreview(dev);
    ovDeinitDevs();
}

// A thread inside a call on the recorder (a pushed frame) while another destroys it: the file
// is finished when the destroy returns, not when that thread lets go of the recorder.
TEST(RecordThreads, DestroyFinishesTheFileWhileAnotherCallStillHoldsTheRecorder)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("held.mp4").toStdString();
    const CamVideoCap cap = ovCreatVideoCap();
    ASSERT_EQ(ovVideoCapAddVideoSrcWIFI(cap, 0, 0, 0, 0, 1, 255), 0);
    const VideoCapParams p = recordParams(path, 15, 160, 120);
    ASSERT_EQ(ovVideoCapPreCap(cap, &p), 0);
    ASSERT_EQ(ovVideoCapStart(cap), 0);
    const std::vector<uint8_t> rows(160 * 3 * 120, 90);
    ASSERT_EQ(ovVideoCapWriteVideoFrameWIFI(cap, rows.data(), int(rows.size()), 160 * 3, 3), 0);
    const auto held = ov::HandleTable::instance().get<ov::VideoRecorder>(cap);
    ASSERT_NE(held, nullptr);
    std::thread([cap] { EXPECT_EQ(ovDestroyVideoCap(cap), 0); }).join();
    EXPECT_FALSE(held->running());
    std::vector<VideoPicture> pics;
    EXPECT_TRUE(decodePictures(path, pics)) << "the destroy returned before the file was finished";
    EXPECT_EQ(ovVideoCapWriteVideoFrameWIFI(cap, rows.data(), int(rows.size()), 160 * 3, 3), -1);
    EXPECT_EQ(held->push(rows.data(), int(rows.size()), 160 * 3, 3, true), -1) << "a frame after the end";
}

// A recording's drawing thread held up for longer than any of its waits (a machine stalled for a
// few seconds) while the camera goes on: once it runs again it draws every picture still waiting, each
// for its own time, none left out for being late. The camera's pictures carry the times the test
// gives them, one in the middle of each tick, so no two share a tick however the test thread is
// scheduled; each is marked with its number: the left half's grey the number / 14, the right
// half's the rest.
TEST(RecordThreads, ADrawingThreadHeldForSecondsLosesNoPicture)
{
    using Clock = std::chrono::steady_clock;
    constexpr int kFps = 15, kW = 64, kH = 48, kLevels = 14;
    // Held at its fourth tick until two and a half seconds of the timeline have passed: longer
    // than any of its waits (and well inside the lag after which it leaves pictures out).
    constexpr int64_t kHeldTick = 3;
    constexpr int kHeldFrames = 5 * kFps / 2;
    // The camera goes on for a second after the hold.
    constexpr int kFrames = kHeldFrames + kFps;
    QTemporaryDir dir;
    const std::string path = dir.filePath("held.mp4").toStdString();
    const CamVideoCap cap = ovCreatVideoCap();
    ASSERT_EQ(ovVideoCapAddVideoSrcWIFI(cap, 0, 0, 0, 0, 1, 255), 0);
    const VideoCapParams p = recordParams(path, kFps, kW, kH);
    ASSERT_EQ(ovVideoCapPreCap(cap, &p), 0);
    const auto recorder = ov::HandleTable::instance().get<ov::VideoRecorder>(cap);
    ASSERT_NE(recorder, nullptr);
    const auto tickTime = [&](double ticks) {
        return recorder->startedAt() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(ticks / kFps));
    };
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    int64_t reached = -1; // the last tick the drawing thread came to
    recorder->setTickGate([&](int64_t tick) {
        if (tick == kHeldTick) {
            // The recording's own timeline, not the test's pace, ends the hold: it means the same
            // on an idle or a busy machine.
            std::this_thread::sleep_until(tickTime(double(kHeldTick + kHeldFrames)));
        }
        std::lock_guard lock(mutex);
        held = held || tick == kHeldTick;
        reached = tick;
        changed.notify_all();
    });
    ASSERT_EQ(ovVideoCapStart(cap), 0);
    const auto slot = recorder->pushedSlot();
    ASSERT_NE(slot, nullptr);
    const auto grey = [](int level) { return uint8_t(16 + 16 * level); };
    for (int n = 0; n < kFrames; ++n) {
        auto f = slot->acquire(kW, kH, AV_PIX_FMT_BGR24, kW * 3);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                std::memset(&f->data[(size_t(y) * kW + x) * 3], grey(x < kW / 2 ? n / kLevels : n % kLevels), 3);
        slot->publish(std::move(f), tickTime(n + 0.5));
    }
    {
        // Every picture's tick drawn: the stop comes after the last one's time.
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::milliseconds(ScaledMs(60000)), [&] { return reached >= kFrames; }))
            << "the drawing thread came only to tick " << reached;
        ASSERT_TRUE(held) << "the drawing thread never came to its held tick";
    }
    ASSERT_EQ(ovVideoCapStop(cap), 0);
    ASSERT_EQ(ovDestroyVideoCap(cap), 0);
    std::vector<VideoPicture> pics;
    ASSERT_TRUE(decodePictures(path, pics)) << path;
    std::vector<int> numbers; // each picture's number, once for the ticks that repeat it
    for (const VideoPicture &pic : pics) {
        const int hi = int(std::lround((meanColour(pic, 4, 4, kW / 2 - 8, kH - 8).g - 16) / 16));
        const int lo = int(std::lround((meanColour(pic, kW / 2 + 4, 4, kW / 2 - 8, kH - 8).g - 16) / 16));
        if (numbers.empty() || numbers.back() != hi * kLevels + lo)
            numbers.push_back(hi * kLevels + lo);
    }
    ASSERT_EQ(int(numbers.size()), kFrames);
    for (int i = 0; i < kFrames; ++i)
        ASSERT_EQ(numbers[size_t(i)], i) << "picture " << i << " of " << kFrames << " is not in the file";
}

} // namespace
