// Starting, stopping and destroying recorders while camera and pushed frames flow.
#include "DeviceTestSupport.h"
#include "HandleTable.h"
#include "RecordTestSupport.h"
#include "VideoRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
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
    std::atomic<bool> done{false};
    // Pushes into whichever recorder is current, including stale and stopped ones.
    std::thread pusher([&] {
        std::vector<uint8_t> rows(160 * 3 * 120, 90);
        while (!done.load()) {
            ovVideoCapWriteVideoFrameWIFI(current.load(), rows.data(), int(rows.size()), 160 * 3, 3);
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
        current.store(cap);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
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

} // namespace
