// Races and damaged input on the V4L2 path, against the scripted camera
// preloaded into this binary; run under ThreadSanitizer and AddressSanitizer.
#include "FakeCameraSupport.h"

namespace {

using FakeCameraThreads = FakeCameraTest;

// Each frame callback keeps a copy, as a capture does.
void captureCallback(CamDevice dev, CamImage img, int n)
{
    // A copy that could not be made (null) is skipped. Otherwise it is released again before the
    // frame is logged, so cloning and releasing run on every callback while the unplug happens.
    if (CamImage copy = ovCloneImage(img))
        ovReleaseImage(copy);
    FrameLog::callback(dev, img, n);
}

TEST_F(FakeCameraThreads, UnplugRacesStopPropertyChangeAndCapture)
{
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        CamDevice dev = ovCreateDevice(1, 0);
        ASSERT_NE(dev, 0u);
        ASSERT_EQ(ovStartPreview(dev, captureCallback, nullptr, nullptr, nullptr, 4, 2, 0, 0, 0, 0), 0);
        // The log is not cleared between rounds, so the target is counted from the present total;
        // a plain 2 would already be met by the frames of an earlier round.
        ASSERT_TRUE(FrameLog::instance().waitFor(FrameLog::instance().frames() + 2));
        std::atomic<bool> stop{false};
        std::thread properties([&] {
            // v runs 0, 7, ... 56, 3, ..., which keeps brightness within -30 to 29 and focus
            // within 0 to 59.
            for (int v = 0; !stop.load(); v = (v + 7) % 60) {
                ovSetVideoProcAmp(dev, 1, v - 30, 0);
                ovGetVideoProcAmp(dev, 1, 4);
                ovSetCameraControl(dev, 7, v, 0);
            }
        });
        std::thread stopper([&] {
            // Results are ignored here because the unplug may land between any stop and the next
            // start.
            for (int i = 0; !stop.load() && i < 50; ++i) {
                ovStopPreview(dev);
                ovStartPreview(dev, captureCallback, nullptr, nullptr, nullptr, 4, 2, 0, 0, 0, 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(5 * (round + 1)));
            }
        });
        // The unplug comes after 40, 80, 120 and 160 ms, so each round hits the other threads at a
        // different point.
        std::this_thread::sleep_for(std::chrono::milliseconds(40 * (round + 1)));
        DeviceEvents::instance().clear();
        ASSERT_TRUE(fakeCamera().ok("unplug 0"));
        EXPECT_FALSE(DeviceEvents::instance().waitFor(1).empty());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Both threads use dev by reference and must be joined before it is released. Until then
        // they kept calling into the removed camera for another 50 ms.
        stop.store(true);
        properties.join();
        stopper.join();
        EXPECT_EQ(ovGetDevIndex(dev), -1);
        EXPECT_EQ(ovStopPreview(dev), 0);
        ovReleaseDevice(dev);
        DeviceEvents::instance().clear();
        ASSERT_TRUE(fakeCamera().ok("plug 0"));
        ASSERT_FALSE(DeviceEvents::instance().waitFor(1).empty());
    }
}

TEST_F(FakeCameraThreads, DamagedMjpegFramesAreDroppedNeverShown)
{
    const int w = 640, h = 480;
    const auto refs = referencePictures(V4L2_PIX_FMT_MJPEG, w, h);
    auto &log = FrameLog::instance();
    {
        std::lock_guard lock(log.mutex);
        // Every picture that reaches the program is one the camera sent whole.
        log.check = [&refs](const uint8_t *data, int width, int height, int stride) {
            return width == w && height == h && nearestDifference(data, stride, w, h, refs) == 0;
        };
    }
    CamDevice dev = ovCreateDevice(1, 0);
    ASSERT_EQ(ovStartPreview(dev, FrameLog::callback, nullptr, nullptr, nullptr, 4, 2, 0, 0, 0, 0), 0);
    ASSERT_TRUE(log.waitFor(2));
    const long long corruptBefore = fakeStat(0, "corrupt");
    ASSERT_TRUE(fakeCamera().ok("corrupt 0 200"));
    // At 30 frames a second 200 frames take nearly 7 seconds, hence the long limit.
    ASSERT_TRUE(eventually([&] { return fakeStat(0, "corrupt") >= corruptBefore + 200; }, 60000));
    // Good frames follow the damaged ones.
    const uint64_t afterBurst = log.frames();
    EXPECT_TRUE(log.waitFor(afterBurst + 5));
    // Stopping first keeps the counters still while they are compared. With 230 delivered and 200
    // corrupt, at most 30 pictures may have been logged.
    ASSERT_EQ(ovStopPreview(dev), 0);
    const long long delivered = fakeStat(0, "delivered"), corrupt = fakeStat(0, "corrupt");
    std::lock_guard lock(log.mutex);
    EXPECT_EQ(log.bad, 0u);
    // No damaged frame became a picture: at most the whole ones arrived.
    EXPECT_LE(log.count, uint64_t(delivered - corrupt));
    ovReleaseDevice(dev);
}

} // namespace
