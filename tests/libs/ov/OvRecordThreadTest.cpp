// Starting, stopping and destroying recorders while camera and pushed frames flow.
#include "DeviceTestSupport.h"
#include "HandleTable.h"
#include "RecordTestSupport.h"
#include "FrameQueue.h"
#include "VideoRecorder.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Numbered pictures for a pushed slot: the left half's grey tells the number / kLevels, the right
// half's the rest.
constexpr int kNumberedW = 64, kNumberedH = 48, kLevels = 14;

uint8_t numberGrey(int level)
{
    return uint8_t(16 + 16 * level);
}

void publishNumbered(ov::FrameQueue &slot, int n, Clock::time_point at)
{
    auto f = slot.acquire(kNumberedW, kNumberedH, AV_PIX_FMT_BGR24, kNumberedW * 3);
    for (int y = 0; y < kNumberedH; ++y)
        for (int x = 0; x < kNumberedW; ++x)
            std::memset(&f->data[(size_t(y) * kNumberedW + x) * 3],
                        numberGrey(x < kNumberedW / 2 ? n / kLevels : n % kLevels), 3);
    slot.publish(std::move(f), at);
}

// The numbers of a file's pictures, once for the ticks that repeat one.
std::vector<int> numbersIn(const std::vector<VideoPicture> &pics)
{
    std::vector<int> numbers;
    for (const VideoPicture &pic : pics) {
        const int hi = int(std::lround((meanColour(pic, 4, 4, kNumberedW / 2 - 8, kNumberedH - 8).g - 16) / 16));
        const int lo =
            int(std::lround((meanColour(pic, kNumberedW / 2 + 4, 4, kNumberedW / 2 - 8, kNumberedH - 8).g - 16) / 16));
        if (numbers.empty() || numbers.back() != hi * kLevels + lo)
            numbers.push_back(hi * kLevels + lo);
    }
    return numbers;
}

// A recorder of one pushed source at fps, prepared for numbered pictures into path; null when
// it could not be.
std::shared_ptr<ov::VideoRecorder> numberedRecorder(const std::string &path, int fps, CamVideoCap *cap)
{
    *cap = ovCreatVideoCap();
    const VideoCapParams p = recordParams(path, fps, kNumberedW, kNumberedH);
    if (ovVideoCapAddVideoSrcWIFI(*cap, 0, 0, 0, 0, 1, 255) != 0 || ovVideoCapPreCap(*cap, &p) != 0)
        return nullptr;
    return ov::HandleTable::instance().get<ov::VideoRecorder>(*cap);
}

// The time of a point of the recording's timeline, in ticks from its start.
std::function<Clock::time_point(double)> tickTimes(const std::shared_ptr<ov::VideoRecorder> &recorder, int fps)
{
    return [recorder, fps](double ticks) {
        return recorder->startedAt() +
               std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(ticks / fps));
    };
}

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
// scheduled; each is marked with its number.
TEST(RecordThreads, ADrawingThreadHeldForSecondsLosesNoPicture)
{
    constexpr int kFps = 15;
    // Held at its fourth tick until two and a half seconds of the timeline have passed: longer
    // than any of its waits (and well inside the lag after which it leaves pictures out).
    constexpr int64_t kHeldTick = 3;
    constexpr int kHeldFrames = 5 * kFps / 2;
    // The camera goes on for a second after the hold.
    constexpr int kFrames = kHeldFrames + kFps;
    QTemporaryDir dir;
    const std::string path = dir.filePath("held.mp4").toStdString();
    CamVideoCap cap = 0;
    const auto recorder = numberedRecorder(path, kFps, &cap);
    ASSERT_NE(recorder, nullptr);
    const auto tickTime = tickTimes(recorder, kFps);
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
    for (int n = 0; n < kFrames; ++n)
        publishNumbered(*slot, n, tickTime(n + 0.5));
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
    const std::vector<int> numbers = numbersIn(pics);
    ASSERT_EQ(int(numbers.size()), kFrames);
    for (int i = 0; i < kFrames; ++i)
        ASSERT_EQ(numbers[size_t(i)], i) << "picture " << i << " of " << kFrames << " is not in the file";
}

// How a camera's numbered pictures come to a recording at 10 ticks a second; in every case each one
// taken after the start and before the stop is in the file, in order. Picture 0, taken just before
// the start, is what the camera showed when it began: the first tick shows it unless the camera
// took another in that tick.
struct Arrival {
    const char *name;
    // Held at its first tick until the pictures are published.
    bool holdFirstTick;
    // Publishes pictures 1... on slot (the tick times from the recording's start by tickTime);
    // returns the numbers the file must show.
    std::function<std::vector<int>(ov::FrameQueue &slot, const std::function<Clock::time_point(double)> &tickTime)>
        publish;
};

TEST(RecordThreads, EveryPictureTakenBeforeTheStopIsInTheFile)
{
    constexpr int kFps = 10;
    const Arrival arrivals[] = {
        // Each handed over well after the drawing thread's usual wait past its tick (a capture or
        // frame thread held up on a busy machine), taken early in its tick.
        {"each handed over a tick and a half after its tick", false,
         [](ov::FrameQueue &slot, const auto &tickTime) {
             constexpr int kPictures = 12;
             std::vector<int> shown = {0};
             for (int n = 1; n <= kPictures; ++n) {
                 std::this_thread::sleep_until(tickTime(n + 2.5));
                 publishNumbered(slot, n, tickTime(n + 0.2));
                 shown.push_back(n);
             }
             return shown;
         }},
        // Two taken in one tick, so each after them shows a tick late; the last one taken just
        // before the stop, in the stop's tick.
        {"two in one tick, the last just before the stop", true,
         [](ov::FrameQueue &slot, const auto &tickTime) {
             std::this_thread::sleep_until(tickTime(6.0));
             const Clock::time_point last = Clock::now();
             const int lastTick = int(std::chrono::duration<double>(last - tickTime(0)).count() * kFps);
             std::vector<double> ticks = {0.5, 1.3, 1.7};
             for (int t = 2; t < lastTick; ++t)
                 ticks.push_back(t + 0.7);
             std::vector<int> shown;
             for (size_t i = 0; i < ticks.size(); ++i) {
                 publishNumbered(slot, int(i) + 1, tickTime(ticks[i]));
                 shown.push_back(int(i) + 1);
             }
             publishNumbered(slot, int(ticks.size()) + 1, last);
             shown.push_back(int(ticks.size()) + 1);
             return shown;
         }},
    };
    for (const Arrival &arrival : arrivals) {
        SCOPED_TRACE(arrival.name);
        QTemporaryDir dir;
        const std::string path = dir.filePath("arrival.mp4").toStdString();
        CamVideoCap cap = 0;
        const auto recorder = numberedRecorder(path, kFps, &cap);
        ASSERT_NE(recorder, nullptr);
        const auto slot = recorder->pushedSlot();
        ASSERT_NE(slot, nullptr);
        publishNumbered(*slot, 0, Clock::now());
        const auto tickTime = tickTimes(recorder, kFps);
        std::mutex mutex;
        std::condition_variable changed;
        bool published = false;
        recorder->setTickGate([&](int64_t tick) {
            if (tick != 0 || !arrival.holdFirstTick)
                return;
            std::unique_lock lock(mutex);
            changed.wait_for(lock, std::chrono::milliseconds(ScaledMs(30000)), [&] { return published; });
        });
        ASSERT_EQ(ovVideoCapStart(cap), 0);
        const std::vector<int> shown = arrival.publish(*slot, tickTime);
        {
            std::lock_guard lock(mutex);
            published = true;
        }
        changed.notify_all();
        ASSERT_EQ(ovVideoCapStop(cap), 0);
        ASSERT_EQ(ovDestroyVideoCap(cap), 0);
        std::vector<VideoPicture> pics;
        ASSERT_TRUE(decodePictures(path, pics)) << path;
        EXPECT_EQ(numbersIn(pics), shown);
    }
}

} // namespace
