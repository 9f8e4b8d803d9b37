// ov's V4L2 path against the scripted camera preloaded into this binary
// (tools/fake-v4l2): the enumerator, streams, controls, hot-plug and the
// snapshot key run through the real system calls, no demo cameras.
#include "DeviceManager.h"
#include "FakeCameraSupport.h"
#include "RecordTestSupport.h"
#include "V4l2Backend.h"
#include "V4l2Camera.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<int> cameraEvents{0};
void onCameraEvent()
{
    ++cameraEvents;
}

using FakeCamera = FakeCameraTest;

TEST_F(FakeCamera, EnumerationShowsTheUsbDeviceAndItsSizes)
{
    // Two cameras, four nodes: the metadata nodes are no cameras.
    EXPECT_EQ(ovGetDevCount(1), 2);
    CamDevice doc = ovCreateDevice(1, 0), other = ovCreateDevice(1, 1);
    ASSERT_NE(doc, 0u);
    ASSERT_NE(other, 0u);
    EXPECT_EQ(displayName(doc), "usb#vid_feed&pid_10a4#1-1");
    EXPECT_EQ(displayName(other), "usb#vid_beef&pid_0001#1-2");
    char friendly[64] = {};
    EXPECT_EQ(ovGetDevFriendlyName(doc, friendly, sizeof friendly), 0);
    EXPECT_STREQ(friendly, "Scripted Document Camera");
    EXPECT_EQ(ovGetDevOvardType(doc), 1);
    EXPECT_EQ(ovGetDevOvardType(other), 2);
    EXPECT_EQ(ovGetSubtype(doc), 3);
    // Each format's own list, largest first, and the largest size's rate.
    const struct {
        int type;
        std::vector<std::pair<int, int>> sizes;
    } lists[] = {{2, {{3264, 2448}, {2592, 1944}, {1920, 1080}, {1280, 720}, {640, 480}}},
                 {1, {{1920, 1080}, {1280, 720}, {800, 600}, {640, 480}, {320, 240}}}};
    for (const auto &l : lists) {
        ASSERT_EQ(ovGetResolutionCountEx(doc, l.type), int(l.sizes.size()));
        for (size_t i = 0; i < l.sizes.size(); ++i)
            EXPECT_EQ(std::make_pair(ovGetResolutionWidthEx(doc, l.type, int(i)),
                                     ovGetResolutionHeightEx(doc, l.type, int(i))),
                      l.sizes[i])
                << "type " << l.type << " index " << i;
    }
    EXPECT_EQ(ovGetFrameRate(doc), 15);
    ovReleaseDevice(doc);
    ovReleaseDevice(other);

    // New ids show after the camera comes back.
    ASSERT_TRUE(fakeCamera().ok("unplug 1"));
    ASSERT_TRUE(fakeCamera().ok("ids 1 abcd 0585"));
    ASSERT_TRUE(fakeCamera().ok("plug 1"));
    ASSERT_EQ(DeviceEvents::instance().waitFor(4).size(), 4u);
    other = ovCreateDevice(1, 1);
    EXPECT_EQ(displayName(other), "usb#vid_abcd&pid_0585#1-2");
    EXPECT_EQ(ovGetDevOvardType(other), 1);
    ovReleaseDevice(other);
    ASSERT_TRUE(fakeCamera().ok("unplug 1"));
    ASSERT_TRUE(fakeCamera().ok("ids 1 beef 0001"));
}

TEST_F(FakeCamera, PreviewsDeliverTheCamerasPictureAtItsRate)
{
    const struct Case {
        int type, index, width, height, fps;
    } cases[] = {
        {2, 2, 1920, 1080, 30}, {2, 3, 1280, 720, 30}, {2, 4, 640, 480, 30},
        {1, 1, 1280, 720, 30},  {1, 2, 800, 600, 20},  {1, 4, 320, 240, 30},
    };
    CamDevice dev = ovCreateDevice(1, 0);
    ASSERT_NE(dev, 0u);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.type == 1 ? " YUYV" : " MJPG"));
        FrameLog::instance().reset(3);
        ASSERT_EQ(ovStartPreview(dev, FrameLog::callback, nullptr, nullptr, nullptr, c.index, c.type, 0, 0, 0, 0), 0);
        ASSERT_TRUE(FrameLog::instance().waitFor(3));
        EXPECT_EQ(ovGetFrameRate(dev), c.fps);
        EXPECT_EQ(fakeStat(0, "width"), c.width);
        EXPECT_EQ(fakeStat(0, "fps"), c.fps);
        // The rate over two seconds of callbacks; a loaded machine gets up to three tries.
        double rate = 0;
        for (int attempt = 0; attempt < 3 && std::abs(rate - c.fps) > c.fps * 0.2; ++attempt) {
            const uint64_t from = FrameLog::instance().frames();
            const auto t0 = Clock::now();
            std::this_thread::sleep_for(std::chrono::seconds(2));
            const uint64_t to = FrameLog::instance().frames();
            rate = double(to - from) / std::chrono::duration<double>(Clock::now() - t0).count();
        }
        EXPECT_NEAR(rate, c.fps, c.fps * 0.2);
        ASSERT_EQ(ovStopPreview(dev), 0);

        auto &log = FrameLog::instance();
        std::lock_guard lock(log.mutex);
        ASSERT_EQ(log.width, c.width);
        ASSERT_EQ(log.height, c.height);
        const auto refs = referencePictures(c.type == 1 ? V4L2_PIX_FMT_YUYV : V4L2_PIX_FMT_MJPEG, c.width, c.height);
        // MJPG decodes exactly as TurboJPEG does; YUYV within 2 of libswscale.
        EXPECT_LE(nearestDifference(log.kept.data(), c.width * 3, c.width, c.height, refs), c.type == 1 ? 2 : 0);
    }
    ovReleaseDevice(dev);
}

TEST_F(FakeCamera, ControlsReadBackWhatWasSetAndUnknownOnesAreUnsupported)
{
    CamDevice dev = ovCreateDevice(1, 0);
    ASSERT_NE(dev, 0u);
    const struct Case {
        bool procAmp;
        int id;
        uint32_t cid;
        int min, max, value;
    } cases[] = {
        {true, 1, V4L2_CID_BRIGHTNESS, -64, 64, -20}, {true, 2, V4L2_CID_CONTRAST, 0, 64, 50},
        {true, 5, V4L2_CID_SHARPNESS, 0, 6, 5},       {true, 6, V4L2_CID_GAMMA, 72, 500, 300},
        {false, 1, V4L2_CID_EXPOSURE_ABSOLUTE, 3, 2047, 800}, {false, 7, V4L2_CID_FOCUS_ABSOLUTE, 0, 250, 125},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.procAmp ? "proc-amp " : "camera control ") + std::to_string(c.id));
        auto get = [&](int q) { return c.procAmp ? ovGetVideoProcAmp(dev, c.id, q) : ovGetCameraControl(dev, c.id, q); };
        auto set = [&](int v) { return c.procAmp ? ovSetVideoProcAmp(dev, c.id, v, 0) : ovSetCameraControl(dev, c.id, v, 0); };
        EXPECT_EQ(get(1), c.min);
        EXPECT_EQ(get(2), c.max);
        EXPECT_EQ(set(c.value), 0);
        EXPECT_EQ(get(4), c.value);
        EXPECT_EQ(fakeCamera().send("ctrl 0 " + std::to_string(c.cid)), "ok " + std::to_string(c.value));
        // Beyond the range: the camera gets the nearest end, never the value asked.
        EXPECT_EQ(set(c.max + 1000), 0);
        EXPECT_EQ(get(4), c.max);
    }
    // A manual exposure or focus turns the camera's automatic mode off.
    EXPECT_EQ(fakeCamera().send("ctrl 0 " + std::to_string(V4L2_CID_EXPOSURE_AUTO)),
              "ok " + std::to_string(V4L2_EXPOSURE_MANUAL));
    EXPECT_EQ(fakeCamera().send("ctrl 0 " + std::to_string(V4L2_CID_FOCUS_AUTO)), "ok 0");
    EXPECT_EQ(ovSetCameraControl(dev, 7, 0, 1), 0);
    EXPECT_EQ(fakeCamera().send("ctrl 0 " + std::to_string(V4L2_CID_FOCUS_AUTO)), "ok 1");

    // Controls the library does not map answer "unsupported".
    for (int id : {3, 4, 7, 8, 9})
        EXPECT_EQ(ovGetVideoProcAmp(dev, id, 4), 10001) << "proc-amp " << id;
    for (int id : {2, 3, 4, 5, 6})
        EXPECT_EQ(ovGetCameraControl(dev, id, 4), 10001) << "camera control " << id;
    // The camera never saw a value outside a range.
    const std::string log = fakeCamera().log();
    EXPECT_EQ(log.find("Invalid argument"), std::string::npos) << log;
    ovReleaseDevice(dev);
}

TEST_F(FakeCamera, FormatChangeWhileStreamingIsRefusedAndTheStreamGoesOn)
{
    CamDevice dev = ovCreateDevice(1, 0);
    ASSERT_EQ(ovStartPreview(dev, FrameLog::callback, nullptr, nullptr, nullptr, 4, 2, 0, 0, 0, 0), 0);
    ASSERT_TRUE(FrameLog::instance().waitFor(3));
    const int fd = ::open("/dev/video0", O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    v4l2_format f{};
    f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    f.fmt.pix.width = 1280;
    f.fmt.pix.height = 720;
    f.fmt.pix.pixelformat = V4L2_PIX_FMT_YUYV;
    EXPECT_EQ(::ioctl(fd, VIDIOC_S_FMT, &f), -1);
    EXPECT_EQ(errno, EBUSY);
    v4l2_requestbuffers req{};
    req.count = 2;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    EXPECT_EQ(::ioctl(fd, VIDIOC_REQBUFS, &req), -1);
    EXPECT_EQ(errno, EBUSY);
    ::close(fd);
    const uint64_t now = FrameLog::instance().frames();
    EXPECT_TRUE(FrameLog::instance().waitFor(now + 10));
    EXPECT_EQ(fakeStat(0, "width"), 640);
    ovReleaseDevice(dev);
}

TEST_F(FakeCamera, UnplugDuringPreviewLeaksNothingAndReplugComesBackAtTheLowestFreeIndex)
{
    // The baseline: the library running, the camera away.
    ASSERT_TRUE(fakeCamera().ok("unplug 0"));
    ASSERT_EQ(DeviceEvents::instance().waitFor(3).back(), std::make_pair(0, 2));
    ASSERT_TRUE(eventually([] { return bufferMappings() == 0; }));
    // The removal may be reported while the scan still holds the camera (its node and key).
    ASSERT_TRUE(eventually([] { return fakeStat(0, "handles") == 0; }));
    ovWriteInfo(3, "descriptor baseline"); // the log file stays open once written
    const int fds = openDescriptors();
    ASSERT_TRUE(fakeCamera().ok("plug 0"));
    ASSERT_EQ(DeviceEvents::instance().waitFor(4).back(), std::make_pair(0, 1));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        DeviceEvents::instance().clear();
        FrameLog::instance().reset();
        CamDevice dev = ovCreateDevice(1, 0);
        ASSERT_NE(dev, 0u);
        ASSERT_EQ(ovStartPreview(dev, FrameLog::callback, nullptr, nullptr, nullptr, 3, round ? 1 : 2, 0, 0, 0, 0), 0);
        ASSERT_TRUE(FrameLog::instance().waitFor(3));
        EXPECT_GT(bufferMappings(), 0);

        const auto t0 = Clock::now();
        ASSERT_TRUE(fakeCamera().ok("unplug 0"));
        const auto events = DeviceEvents::instance().waitFor(1, 1000);
        ASSERT_FALSE(events.empty()) << "no removal within a second";
        EXPECT_EQ(events.front(), std::make_pair(0, 2));
        EXPECT_LT(Clock::now() - t0, std::chrono::seconds(1));
        EXPECT_EQ(ovGetDevIndex(dev), -1);
        // The stream thread has ended: no frame comes any more.
        const uint64_t after = FrameLog::instance().frames();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(FrameLog::instance().frames(), after);
        EXPECT_EQ(ovGetDevCount(1), 2); // the other camera keeps index 1
        ovReleaseDevice(dev);
        EXPECT_TRUE(eventually([] { return bufferMappings() == 0; })) << bufferMappings() << " mappings left";
        EXPECT_TRUE(eventually([&] { return openDescriptors() == fds; }))
            << openDescriptors() << " descriptors open, " << fds << " before";

        // Back: the lowest free index, and the preview runs again.
        ASSERT_TRUE(fakeCamera().ok("plug 0"));
        const auto back = DeviceEvents::instance().waitFor(2, 2000);
        ASSERT_EQ(back.size(), 2u);
        EXPECT_EQ(back.back(), std::make_pair(0, 1));
        dev = ovCreateDevice(1, 0);
        ASSERT_NE(dev, 0u);
        EXPECT_EQ(displayName(dev), "usb#vid_feed&pid_10a4#1-1");
        FrameLog::instance().reset();
        ASSERT_EQ(ovStartPreview(dev, FrameLog::callback, nullptr, nullptr, nullptr, 4, 2, 0, 0, 0, 0), 0);
        EXPECT_TRUE(FrameLog::instance().waitFor(3));
        ovReleaseDevice(dev);
    }
}

TEST_F(FakeCamera, ACameraRepluggedFasterThanTheScanLeavesAndReturns)
{
    // Both hot-plug events wait together; the node has its old name again by the time
    // the library looks, yet the old camera object is dead.
    DeviceEvents::instance().clear();
    ASSERT_TRUE(fakeCamera().ok("replug 0"));
    const auto events = DeviceEvents::instance().waitFor(2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], std::make_pair(0, 2));
    EXPECT_EQ(events[1], std::make_pair(0, 1));
    CamDevice dev = ovCreateDevice(1, 0);
    ASSERT_NE(dev, 0u);
    EXPECT_EQ(ovGetVideoProcAmp(dev, 1, 4), 0); // the new device answers
    ASSERT_EQ(ovStartPreview(dev, FrameLog::callback, nullptr, nullptr, nullptr, 4, 2, 0, 0, 0, 0), 0);
    EXPECT_TRUE(FrameLog::instance().waitFor(3));
    ovReleaseDevice(dev);
}

// The document camera is pulled out while the library starts: after it has been probed, before
// hot-plug is watched. Its removal is still reported, and plugged back in it returns and streams.
TEST(FakeCameraAtStart, UnpluggedRightAfterItsProbeLeavesAndReturns)
{
    ASSERT_FALSE(fakeCamera().dir().empty()) << "the scripted camera is not preloaded (LD_PRELOAD)";
    ASSERT_TRUE(fakeCamera().ok("plug 0"));
    ASSERT_TRUE(fakeCamera().ok("plug 1"));
    DeviceEvents::instance().clear();
    std::atomic<bool> pulled{false};
    auto prober = [&](const ov::V4l2Enumerator::Node &node, int type) -> std::shared_ptr<ov::CameraSource> {
        auto camera = ov::V4l2Camera::probe(node, type);
        if (camera && node.vid == "feed" && !pulled.exchange(true))
            EXPECT_TRUE(fakeCamera().ok("unplug 0"));
        return camera;
    };
    ASSERT_EQ(ov::DeviceManager::instance().init(DeviceEvents::callback,
                                                 std::make_unique<ov::V4l2Backend>("/sys", "/dev", prober)),
              0);
    const struct Deinit {
        ~Deinit() { ovDeinitDevs(); }
    } deinit;
    ASSERT_TRUE(pulled.load());
    const auto events = DeviceEvents::instance().waitFor(3);
    ASSERT_EQ(events.size(), 3u) << "the camera pulled out at the start was not reported gone";
    EXPECT_EQ(std::count(events.begin(), events.end(), std::make_pair(0, 2)), 1);
    EXPECT_EQ(ovGetDevCount(1), 2); // the other camera keeps its index

    DeviceEvents::instance().clear();
    FrameLog::instance().reset();
    ASSERT_TRUE(fakeCamera().ok("plug 0"));
    ASSERT_EQ(DeviceEvents::instance().waitFor(1), (std::vector<std::pair<int, int>>{{0, 1}}));
    const CamDevice dev = ovCreateDevice(1, 0);
    ASSERT_NE(dev, 0u);
    EXPECT_EQ(displayName(dev), "usb#vid_feed&pid_10a4#1-1");
    ASSERT_EQ(ovStartPreview(dev, FrameLog::callback, nullptr, nullptr, nullptr, 4, 2, 0, 0, 0, 0), 0);
    EXPECT_TRUE(FrameLog::instance().waitFor(3));
    EXPECT_EQ(fakeStat(0, "streaming"), 1);
    ovReleaseDevice(dev);
}

TEST_F(FakeCamera, SnapshotKeyAndAFrozenStream)
{
    CamDevice dev = ovCreateDevice(1, 0);
    cameraEvents = 0;
    const long long deliveredBefore = fakeStat(0, "delivered");
    ASSERT_EQ(ovStartPreview(dev, FrameLog::callback, nullptr, onCameraEvent, nullptr, 4, 2, 0, 0, 0, 0), 0);
    ASSERT_TRUE(FrameLog::instance().waitFor(2));
    EXPECT_EQ(fakeCamera().send("key 0"), "ok 1");
    EXPECT_TRUE(eventually([] { return cameraEvents.load() == 1; }));

    // A stream that stops delivering leaves the preview waiting, never stuck:
    // it stops promptly and the next start sees frames again.
    ASSERT_TRUE(fakeCamera().ok("freeze 0 1"));
    // Every frame the camera handed out before it froze has reached the callback.
    const long long delivered = fakeStat(0, "delivered") - deliveredBefore;
    ASSERT_TRUE(eventually([&] { return FrameLog::instance().frames() >= uint64_t(delivered); }))
        << FrameLog::instance().frames() << " of " << delivered << " frames came";
    const uint64_t frozen = FrameLog::instance().frames();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(FrameLog::instance().frames(), frozen);
    const auto t0 = Clock::now();
    EXPECT_EQ(ovStopPreview(dev), 0);
    EXPECT_LT(Clock::now() - t0, std::chrono::seconds(2));
    ASSERT_TRUE(fakeCamera().ok("freeze 0 0"));
    FrameLog::instance().reset();
    ASSERT_EQ(ovStartPreview(dev, FrameLog::callback, nullptr, onCameraEvent, nullptr, 4, 2, 0, 0, 0, 0), 0);
    EXPECT_TRUE(FrameLog::instance().waitFor(3));
    ovReleaseDevice(dev);
}

TEST_F(FakeCamera, UnplugDuringARecordingStillStopsAndLeavesAPlayableFile)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("lesson.mp4")).toStdString();
    CamDevice dev = ovCreateDevice(1, 0);
    ASSERT_EQ(ovStartPreview(dev, FrameLog::callback, nullptr, nullptr, nullptr, 4, 2, 0, 0, 0, 0), 0);
    ASSERT_TRUE(FrameLog::instance().waitFor(3));
    CamVideoCap cap = ovCreatVideoCap();
    ASSERT_EQ(ovVideoCapAddVideoSrc(cap, dev, 0, 0, 640, 480, 1, 255), 0);
    const VideoCapParams params = recordParams(path, 15, 640, 480);
    ASSERT_EQ(ovVideoCapPreCap(cap, &params), 0);
    ASSERT_EQ(ovVideoCapStart(cap), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(fakeCamera().ok("unplug 0"));
    ASSERT_FALSE(DeviceEvents::instance().waitFor(3).empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Stopping works with the camera away, and the file is finished.
    EXPECT_EQ(ovVideoCapStop(cap), 0);
    EXPECT_EQ(ovDestroyVideoCap(cap), 0);
    ovReleaseDevice(dev);
    const VideoFacts f = probeVideo(path);
    ASSERT_TRUE(f.ok) << path;
    EXPECT_EQ(f.width, 640);
    EXPECT_GE(f.duration, 1.3); // at least the frames up to the unplug
    std::vector<VideoPicture> pics;
    EXPECT_TRUE(decodePictures(path, pics));
    EXPECT_FALSE(pics.empty());
}

} // namespace
