// The recorder: containers and codecs, camera frames against the program's
// callback, pushed frames, parameter checks, audio devices and failed stops.
#include "DeviceTestSupport.h"
#include "EncodeQueue.h"
#include "FrameQueue.h"
#include "MediaWriter.h"
#include "RecordTestSupport.h"
#include "ovtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

#include <signal.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <mutex>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The newest frame as the camera delivered it, kept before the callback turns it over.
std::mutex g_frameMutex;
std::vector<uint8_t> g_lastFrame;
int g_frameW = 0, g_frameH = 0, g_frameStride = 0;

void flippingCallback(CamDevice, CamImage image, int)
{
    const int w = ovGetImageProperty(image, 1), h = ovGetImageProperty(image, 2), s = ovGetImageProperty(image, 4);
    {
        std::lock_guard lock(g_frameMutex);
        const uint8_t *d = ovGetImageData(image);
        g_lastFrame.assign(d, d + size_t(s) * h);
        g_frameW = w;
        g_frameH = h;
        g_frameStride = s;
    }
    // The program may change the picture in place; recordings must not see it.
    ovFlipImage(image, 0, nullptr);
}

VideoPicture lastCameraFrame()
{
    std::lock_guard lock(g_frameMutex);
    VideoPicture p;
    p.width = g_frameW;
    p.height = g_frameH;
    p.bgr.resize(size_t(p.width) * p.height * 3);
    for (int y = 0; y < p.height; ++y)
        std::memcpy(p.bgr.data() + size_t(y) * p.width * 3, g_lastFrame.data() + size_t(y) * g_frameStride,
                    size_t(p.width) * 3);
    return p;
}

VideoPicture flipped(const VideoPicture &p, bool swapRedBlue)
{
    VideoPicture q = p;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint8_t *s = p.at(x, swapRedBlue ? y : p.height - 1 - y);
            uint8_t *d = q.bgr.data() + (size_t(y) * p.width + x) * 3;
            d[0] = swapRedBlue ? s[2] : s[0];
            d[1] = s[1];
            d[2] = swapRedBlue ? s[0] : s[2];
        }
    return q;
}

class CameraRecord : public ::testing::TestWithParam<std::tuple<const char *, const char *>> {
protected:
    static void SetUpTestSuite()
    {
        setenv("OV_DEMO_CAMERAS", "1", 1);
        ASSERT_EQ(ovInitDevs(nullptr, nullptr), 0);
        ASSERT_GE(ovGetDevCount(1), 1);
    }
    static void TearDownTestSuite()
    {
        ovDeinitDevs();
        unsetenv("OV_DEMO_CAMERAS");
    }
};

TEST_P(CameraRecord, PlaysUprightInTheRightColoursForWallTime)
{
    const auto [ext, codec] = GetParam();
    QTemporaryDir dir;
    const std::string path = dir.filePath(QString("lesson.") + ext).toStdString();
    CamDevice dev = ovCreateDevice(1, 0);
    ASSERT_NE(dev, 0u);
    ASSERT_EQ(ovStartPreview(dev, flippingCallback, nullptr, nullptr, nullptr, 2, 1, 0, 0, 0, 2), 0);
    ASSERT_TRUE(eventually([] { std::lock_guard l(g_frameMutex); return g_frameW == 640; }));

    CamVideoCap cap = ovCreatVideoCap();
    ASSERT_EQ(ovVideoCapRemoveAllVideoSrc(cap), 0);
    ASSERT_EQ(ovVideoCapAddVideoSrc(cap, dev, 0, 0, 640, 480, 1, 255), 0);
    const VideoCapParams params = recordParams(path, 15, 640, 480);
    ASSERT_EQ(ovVideoCapPreCap(cap, &params), 0);
    const auto t0 = Clock::now();
    ASSERT_EQ(ovVideoCapStart(cap), 0);
    const auto started = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double slept = std::chrono::duration<double>(Clock::now() - started).count();
    ASSERT_EQ(ovVideoCapStop(cap), 0);
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const VideoPicture camera = lastCameraFrame();
    EXPECT_EQ(ovDestroyVideoCap(cap), 0);
    ovStopPreview(dev);
    ovReleaseDevice(dev);

    const VideoFacts f = probeVideo(path);
    ASSERT_TRUE(f.ok) << path;
    EXPECT_EQ(f.videoCodec, codec);
    EXPECT_EQ(f.width, 640);
    EXPECT_EQ(f.height, 480);
    EXPECT_NEAR(f.fps, 15, 0.01);
    // From start to stop less a picture, at most the wall time around both calls plus the
    // timestamp shift some containers give reordered pictures (up to 3 pictures).
    EXPECT_GE(f.duration, slept - 1.0 / 15 - 0.02);
    EXPECT_LE(f.duration, wall + 3.0 / 15 + 0.02);
    EXPECT_EQ(decodeComplaints(path), "");
    // Key frames every 2 s: a player seeking to 2.5 s starts at the one at 2 s, not at the
    // start. (FFmpeg's reader restarts any WMV at its beginning, its own ones too.)
    if (std::string(ext) != "wmv") {
        const double landed = seekLanding(path, 2.5);
        EXPECT_GE(landed, 1.9) << "the finished file cannot be seeked";
        EXPECT_LE(landed, 2.5);
    }
    std::vector<VideoPicture> pics;
    ASSERT_TRUE(decodePictures(path, pics));
    const VideoPicture &last = pics.back();
    const double same = meanDifference(last, camera);
    EXPECT_LT(same, 12) << "the recording differs from the camera's picture";
    EXPECT_GT(meanDifference(last, flipped(camera, false)), same * 2) << "upside down";
    EXPECT_GT(meanDifference(last, flipped(camera, true)), same + 2) << "red and blue exchanged";
}

INSTANTIATE_TEST_SUITE_P(Containers, CameraRecord,
                         ::testing::Values(std::make_tuple("mp4", "h264"), std::make_tuple("wmv", "wmv2"),
                                           std::make_tuple("flv", "h264"), std::make_tuple("avi", "mpeg4")));

// The recorded camera is unplugged and plugged back in: the recording keeps the last
// picture while it is away, takes its frames again at another size once it is back,
// and stops while it is away again.
TEST(CameraReplug, TheRecordingTakesTheReturnedCameraAndStopsWhileItIsAway)
{
    setenv("OV_DEMO_CAMERAS", "1", 1);
    ASSERT_EQ(ovInitDevs(nullptr, nullptr), 0);
    QTemporaryDir dir;
    const std::string path = dir.filePath("replug.mp4").toStdString();
    const QString red = dir.filePath("red.png");
    QImage redPage(320, 240, QImage::Format_RGB888);
    redPage.fill(Qt::red);
    ASSERT_TRUE(redPage.save(red));

    CamDevice dev = ovCreateDevice(1, 0);
    ASSERT_EQ(ovStartPreview(dev, nullptr, nullptr, nullptr, nullptr, 2, 1, 0, 0, 0, 2), 0);
    CamVideoCap cap = ovCreatVideoCap();
    ASSERT_EQ(ovVideoCapAddVideoSrc(cap, dev, 0, 0, 640, 480, 1, 255), 0);
    const VideoCapParams params = recordParams(path, 15, 640, 480);
    ASSERT_EQ(ovVideoCapPreCap(cap, &params), 0);
    ASSERT_EQ(ovVideoCapStart(cap), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_EQ(ovTestRemoveDemoCamera(0), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // Back in the same port; the program opens it anew, here at 1280 x 720, filming red.
    ASSERT_EQ(ovTestSetDemoPicture(QFile::encodeName(red).constData()), 0);
    const int index = ovTestReturnDemoCamera();
    ASSERT_GE(index, 0);
    CamDevice again = ovCreateDevice(1, index);
    static std::atomic<int> returnedFrames{0};
    returnedFrames = 0;
    ASSERT_EQ(ovStartPreview(again, [](CamDevice, CamImage, int) { ++returnedFrames; }, nullptr, nullptr, nullptr, 1, 1,
                             0, 0, 0, 2),
              0);
    // The recording takes the returned camera's frames as they come: some of them, however slowly
    // the camera opens on a busy machine.
    ASSERT_TRUE(eventually([] { return returnedFrames.load() >= 8; })) << "the returned camera gave no frames";
    ASSERT_EQ(ovTestRemoveDemoCamera(index), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(ovVideoCapStop(cap), 0) << "a recording whose camera is away cannot be stopped";
    ovDestroyVideoCap(cap);
    ovReleaseDevice(dev);
    ovReleaseDevice(again);
    ovTestSetDemoPicture(nullptr);
    ovDeinitDevs();
    unsetenv("OV_DEMO_CAMERAS");

    std::vector<VideoPicture> pics;
    ASSERT_TRUE(decodePictures(path, pics));
    const auto isRed = [](const VideoPicture &p) {
        const Colour c = meanColour(p, 0, 0, p.width, p.height);
        return c.r > 180 && c.g < 70 && c.b < 70;
    };
    // Before: the desk scene. During: the last picture held. After: the returned camera.
    const auto firstRed = std::find_if(pics.begin(), pics.end(), isRed);
    ASSERT_NE(firstRed, pics.end()) << "the returned camera was never recorded";
    ASSERT_GT(firstRed - pics.begin(), 20);
    EXPECT_FALSE(isRed(pics.front()));
    int held = 0;
    for (auto p = firstRed - 16; p + 1 != firstRed; ++p)
        held += meanDifference(*p, *(p + 1)) < 1.5 ? 1 : 0;
    EXPECT_GE(held, 12) << "the picture before the return was not held while the camera was away";
    EXPECT_GT(meanDifference(*(firstRed - 1), *firstRed), 40);
    EXPECT_TRUE(isRed(pics.back()));
}

// Quadrants blue, green, red, white (top left, top right, bottom left, bottom right).
const uint8_t kQuadrantColours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
const uint8_t kQuadrantGreys[4] = {40, 110, 180, 250};

// The quadrants as rows top first (BGR or grey).
std::vector<uint8_t> quadrants(int w, int h, int channels, int stride)
{
    std::vector<uint8_t> img(size_t(stride) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int q = (y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0);
            for (int c = 0; c < channels; ++c)
                img[size_t(y) * stride + x * channels + c] = channels == 1 ? kQuadrantGreys[q] : kQuadrantColours[q][c];
        }
    return img;
}

std::vector<uint8_t> bottomFirst(const std::vector<uint8_t> &img, int stride)
{
    std::vector<uint8_t> out(img.size());
    const size_t h = img.size() / stride;
    for (size_t y = 0; y < h; ++y)
        std::memcpy(out.data() + y * stride, img.data() + (h - 1 - y) * stride, size_t(stride));
    return out;
}

// Pushes frames for about ms milliseconds at 20 per second.
void pushFor(CamVideoCap cap, const std::vector<uint8_t> &rows, int stride, int channels, int ms)
{
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        ASSERT_EQ(ovVideoCapWriteVideoFrameWIFI(cap, rows.data(), int(rows.size()), stride, channels), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// order: which quadrant of the picture shows at the top left, top right, bottom left and
// bottom right.
void expectQuadrants(const VideoPicture &p, bool grey, std::array<int, 4> order = {0, 1, 2, 3})
{
    const int w = p.width / 2, h = p.height / 2, m = 8;
    for (int at = 0; at < 4; ++at) {
        const Colour c = meanColour(p, at % 2 * w + m, at / 2 * h + m, w - 2 * m, h - 2 * m);
        const int q = order[size_t(at)];
        if (grey) {
            EXPECT_NEAR(c.g, kQuadrantGreys[q], 10) << at;
            continue;
        }
        EXPECT_NEAR(c.b, kQuadrantColours[q][0], 60) << at;
        EXPECT_NEAR(c.g, kQuadrantColours[q][1], 60) << at;
        EXPECT_NEAR(c.r, kQuadrantColours[q][2], 60) << at;
    }
}

TEST(PushedRecord, BottomFirstGreyAndColourFramesOfAnotherSizeComeOutUprightOrTurnedAsAsked)
{
    struct Case {
        int channels, width, height; // pushed picture
        int recW, recH;              // record size
        int expectW, expectH;
        int degrees = 0; // counter-clockwise
        std::array<int, 4> order = {0, 1, 2, 3};
    } cases[] = {
        {3, 160, 120, 320, 240, 320, 240}, // scaled to the record size
        {1, 200, 100, 321, 241, 320, 240}, // odd record size rounded down
        {3, 161, 121, 0, 0, 160, 120},     // 0 x 0: the first picture's size, made even
        {3, 160, 120, 0, 0, 120, 160, -90, {2, 0, 3, 1}}, // a quarter turn clockwise, the size turned too
        {1, 160, 120, 240, 320, 240, 320, 90, {1, 3, 0, 2}},
        {3, 160, 120, 320, 240, 320, 240, 180, {3, 2, 1, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " " << c.width << "x" << c.height);
        QTemporaryDir dir;
        const std::string path = dir.filePath("wifi.mp4").toStdString();
        const int stride = c.width * c.channels;
        const auto rows = bottomFirst(quadrants(c.width, c.height, c.channels, stride), stride);
        CamVideoCap cap = ovCreatVideoCap();
        ASSERT_EQ(ovVideoCapAddVideoSrcWIFI(cap, 0, 0, c.recW, c.recH, 1, 255), 0);
        ASSERT_EQ(ovVideoCapSetRotation(cap, c.degrees), 0);
        const VideoCapParams p = recordParams(path, 10, c.recW, c.recH);
        ASSERT_EQ(ovVideoCapPreCap(cap, &p), 0);
        ASSERT_EQ(ovVideoCapStart(cap), 0);
        pushFor(cap, rows, stride, c.channels, 1000);
        ASSERT_EQ(ovVideoCapStop(cap), 0);
        EXPECT_EQ(ovVideoCapWriteVideoFrameWIFI(cap, rows.data(), int(rows.size()), stride, c.channels), -1)
            << "written after the stop";
        ovDestroyVideoCap(cap);
        std::vector<VideoPicture> pics;
        ASSERT_TRUE(decodePictures(path, pics));
        EXPECT_EQ(pics.back().width, c.expectW);
        EXPECT_EQ(pics.back().height, c.expectH);
        expectQuadrants(pics.back(), c.channels == 1, c.order);
    }
}

// A recording begins with the camera's picture, never with black, however its first picture
// comes: a camera previewing before the start, and pushed pictures whose first comes a while
// after the start, as a Wi-Fi camera's next frame does, at the record's size or at a size the
// first picture gives (0 x 0).
TEST(RecordStart, TheFirstPictureIsTheCamerasNeverBlack)
{
    struct Case {
        const char *ext;
        bool camera; // else pushed
        int recordSide; // 0: the size of the first picture
    } cases[] = {{"mp4", true, 1}, {"mp4", false, 1}, {"wmv", false, 1}, {"avi", false, 0}};
    QTemporaryDir dir;
    // The demo camera films an orange page; the pushed pictures are the quadrants.
    const QString orange = dir.filePath("orange.png");
    QImage page(320, 240, QImage::Format_RGB888);
    page.fill(QColor(255, 140, 0));
    ASSERT_TRUE(page.save(orange));
    setenv("OV_DEMO_CAMERAS", "1", 1);
    ASSERT_EQ(ovInitDevs(nullptr, nullptr), 0);
    ASSERT_EQ(ovTestSetDemoPicture(QFile::encodeName(orange).constData()), 0);
    static std::atomic<int> frames{0};
    CamDevice dev = ovCreateDevice(1, 0);
    ASSERT_EQ(ovStartPreview(dev, [](CamDevice, CamImage, int) { ++frames; }, nullptr, nullptr, nullptr, 2, 1, 0, 0,
                             0, 2),
              0);
    ASSERT_TRUE(eventually([] { return frames.load() > 3; }));
    const int w = 640, h = 480, stride = w * 3;
    const auto rows = bottomFirst(quadrants(w, h, 3, stride), stride);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.ext << (c.camera ? " camera" : " pushed"));
        const std::string path =
            dir.filePath(QString("start-%1-%2.").arg(c.camera).arg(c.recordSide) + c.ext).toStdString();
        CamVideoCap cap = ovCreatVideoCap();
        if (c.camera)
            ASSERT_EQ(ovVideoCapAddVideoSrc(cap, dev, 0, 0, w, h, 1, 255), 0);
        else
            ASSERT_EQ(ovVideoCapAddVideoSrcWIFI(cap, 0, 0, w, h, 1, 255), 0);
        const VideoCapParams p = recordParams(path, 15, w * c.recordSide, h * c.recordSide);
        ASSERT_EQ(ovVideoCapPreCap(cap, &p), 0);
        ASSERT_EQ(ovVideoCapStart(cap), 0);
        if (c.camera) {
            const int at = frames.load();
            ASSERT_TRUE(eventually([&] { return frames.load() >= at + 10; }));
        } else {
            // The camera's next frame comes a while after the start.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            pushFor(cap, rows, stride, 3, 600);
        }
        ASSERT_EQ(ovVideoCapStop(cap), 0);
        ovDestroyVideoCap(cap);
        std::vector<VideoPicture> first;
        ASSERT_TRUE(decodePictures(path, first, 1));
        if (!c.camera) {
            expectQuadrants(first.front(), false);
            continue;
        }
        const Colour m = meanColour(first.front(), 8, 8, w - 16, h - 16);
        EXPECT_NEAR(m.r, 255, 40);
        EXPECT_NEAR(m.g, 140, 40);
        EXPECT_NEAR(m.b, 0, 40);
    }
    ovStopPreview(dev);
    ovReleaseDevice(dev);
    ovTestSetDemoPicture(nullptr);
    ovDeinitDevs();
    unsetenv("OV_DEMO_CAMERAS");
}

TEST(PushedRecord, BadWritesAreRefusedAndWriteNothing)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("bad.mp4").toStdString();
    CamVideoCap cap = ovCreatVideoCap();
    ASSERT_EQ(ovVideoCapAddVideoSrcWIFI(cap, 0, 0, 64, 48, 1, 255), 0);
    const VideoCapParams p = recordParams(path, 10, 64, 48);
    ASSERT_EQ(ovVideoCapPreCap(cap, &p), 0);
    std::vector<uint8_t> rows(64 * 3 * 48, 200);
    EXPECT_EQ(ovVideoCapWriteVideoFrameWIFI(cap, rows.data(), int(rows.size()), 192, 3), -1) << "not recording";
    ASSERT_EQ(ovVideoCapStart(cap), 0);
    struct Bad {
        const void *rows;
        int bytes, stride, channels;
    } bad[] = {
        {nullptr, int(rows.size()), 192, 3}, {rows.data(), int(rows.size()), 2, 3},
        {rows.data(), int(rows.size()), 128, 2}, {rows.data(), int(rows.size()), 192, 4},
        {rows.data(), int(rows.size()) - 1, 192, 3}, {rows.data(), 0, 192, 3},
    };
    for (const Bad &b : bad)
        EXPECT_EQ(ovVideoCapWriteVideoFrameWIFI(cap, b.rows, b.bytes, b.stride, b.channels), -1)
            << b.bytes << " " << b.stride << " " << b.channels;
    ASSERT_EQ(ovVideoCapStop(cap), 0);
    ovDestroyVideoCap(cap);
    std::vector<VideoPicture> pics;
    ASSERT_TRUE(decodePictures(path, pics));
    EXPECT_LT(meanColour(pics.back(), 0, 0, 64, 48).g, 30) << "a refused write reached the file";
}

TEST(RecordParams, PreCapChecksTheRecordAndTheSequence)
{
    QTemporaryDir dir;
    const std::string good = dir.filePath("ok.mp4").toStdString();
    struct Case {
        const char *what;
        std::string path;
        int fps, w, h;
        int expect;
    } cases[] = {
        {"good", good, 10, 640, 480, 0},
        {"rate 0", good, 0, 640, 480, -1},
        {"rate 61", good, 61, 640, 480, -1},
        {"rate 60", good, 60, 640, 480, 0},
        {"negative width", good, 10, -2, 480, -1},
        {"one side 0", good, 10, 0, 480, -1},
        {"1 pixel rounds to 0", good, 10, 1, 480, -1},
        {"missing folder", dir.filePath("none/x.mp4").toStdString(), 10, 640, 480, -1},
        {"empty path", "", 10, 640, 480, -1},
    };
    CamVideoCap cap = ovCreatVideoCap();
    ASSERT_EQ(ovVideoCapAddVideoSrcWIFI(cap, 0, 0, 0, 0, 1, 255), 0);
    for (const Case &c : cases) {
        const VideoCapParams p = recordParams(c.path, c.fps, c.w, c.h, -1, 9);
        EXPECT_EQ(ovVideoCapPreCap(cap, &p), c.expect) << c.what;
    }
    VideoCapParams unterminated = recordParams(good, 10, 640, 480);
    std::memset(unterminated.path, 'a', sizeof unterminated.path);
    EXPECT_EQ(ovVideoCapPreCap(cap, &unterminated), -1);
    EXPECT_EQ(ovDestroyVideoCap(cap), 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(good))) << "an unstarted recording leaves no file";

    // Handles: 0, stale, no source, start before PreCap.
    const VideoCapParams p = recordParams(good, 10, 64, 48);
    EXPECT_EQ(ovVideoCapPreCap(0, &p), -1);
    EXPECT_EQ(ovVideoCapPreCap(cap, &p), -1);
    EXPECT_EQ(ovVideoCapStop(cap), -1);
    cap = ovCreatVideoCap();
    EXPECT_EQ(ovVideoCapPreCap(cap, &p), -1) << "no source";
    ASSERT_EQ(ovVideoCapAddVideoSrcWIFI(cap, 0, 0, 64, 48, 1, 255), 0);
    EXPECT_EQ(ovVideoCapStart(cap), -1) << "before PreCap";
    ASSERT_EQ(ovTestForceResult("ovVideoCapStart", -1), 0);
    ASSERT_EQ(ovVideoCapPreCap(cap, &p), 0);
    EXPECT_EQ(ovVideoCapStart(cap), -1);
    ovTestForceResult(nullptr, 0);
    EXPECT_EQ(ovVideoCapPreCap(cap, &p), 0) << "PreCap again after a failed start";
    EXPECT_EQ(ovVideoCapSetRotation(cap, 45), -1) << "not a quarter turn";
    EXPECT_EQ(ovVideoCapSetRotation(0, 90), -1);
    EXPECT_EQ(ovVideoCapSetRotation(cap, -270), 0);
    EXPECT_EQ(ovVideoCapStart(cap), 0);
    EXPECT_EQ(ovVideoCapSetRotation(cap, 0), -1) << "turned while recording";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // A forced failure keeps the recorder; the next stop finishes the file.
    ASSERT_EQ(ovTestForceResult("ovVideoCapStop", -1), 0);
    EXPECT_EQ(ovVideoCapStop(cap), -1);
    ovTestForceResult(nullptr, 0);
    EXPECT_EQ(ovVideoCapStop(cap), 0);
    EXPECT_EQ(ovDestroyVideoCap(cap), 0);
    EXPECT_TRUE(probeVideo(good).ok);
}

TEST(AudioDevices, TheOverrideListsSilentDevicesThatGiveAnAudioTrack)
{
    setenv("OV_AUDIO_DEVICES", "", 1);
    EXPECT_EQ(ovVideoCapGetAudioDevNum(), 0);
    setenv("OV_AUDIO_DEVICES", "Mic A;Mic B", 1);
    ASSERT_EQ(ovVideoCapGetAudioDevNum(), 2);
    char name[260];
    ASSERT_EQ(ovVideoCapGetAudioDevName(1, name, sizeof name), 0);
    EXPECT_STREQ(name, "Mic B");
    EXPECT_EQ(ovVideoCapGetAudioDevName(2, name, sizeof name), -1);
    EXPECT_EQ(ovVideoCapGetAudioDevName(1, nullptr, 0), 6);

    const struct {
        const char *file, *audio;
    } cases[] = {{"a.mp4", "aac"}, {"a.wmv", "wmav2"}, {"a.avi", "mp3"}};
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const std::string path = dir.filePath(c.file).toStdString();
        CamVideoCap cap = ovCreatVideoCap();
        ASSERT_EQ(ovVideoCapAddVideoSrcWIFI(cap, 0, 0, 64, 48, 1, 255), 0);
        const VideoCapParams p = recordParams(path, 10, 64, 48, 1);
        ASSERT_EQ(ovVideoCapPreCap(cap, &p), 0);
        const auto t0 = Clock::now();
        ASSERT_EQ(ovVideoCapStart(cap), 0);
        const auto started = Clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        const double slept = std::chrono::duration<double>(Clock::now() - started).count();
        ASSERT_EQ(ovVideoCapStop(cap), 0);
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        ovDestroyVideoCap(cap);
        const VideoFacts f = probeVideo(path);
        EXPECT_EQ(f.audioCodec, c.audio) << c.file;
        // The silent track keeps in step with the pictures: the file lasts from start to stop
        // less a picture, at most the wall time plus reordered pictures' shift and an audio frame.
        EXPECT_GE(f.duration, slept - 0.1 - 0.02) << c.file;
        EXPECT_LE(f.duration, wall + 0.3 + 0.1) << c.file;
    }
    unsetenv("OV_AUDIO_DEVICES");
}

// The helper program records in a child process: "fsize" under a small file
// size limit, "exit" returning from main while recording, "cut" ending without
// finishing; state: its journal's folder (XDG_STATE_HOME) when not empty.
int runChild(const QString &mode, const QString &path, QString *output, const QString &state = QString())
{
    QProcess p;
    if (!state.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_STATE_HOME", state);
        p.setProcessEnvironment(env);
    }
    p.start(QString::fromUtf8(std::getenv("OV_RECORD_CHILD")), {mode, path});
    if (!p.waitForFinished(ScaledMs(60000))) {
        p.kill();
        p.waitForFinished(2000);
        return -100;
    }
    *output = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -200;
}

// A 160 x 120 recording of pictures at these times (in pictures of fps), finished.
void writePictures(const std::string &path, int fps, const std::vector<int64_t> &times)
{
    ov::MediaWriter writer;
    ASSERT_EQ(writer.create(path, false), ov::MediaWriter::Error::None);
    ASSERT_TRUE(writer.begin(160, 120, fps, 2));
    for (const int64_t t : times) {
        ASSERT_NE(writer.canvas(), nullptr);
        ASSERT_TRUE(writer.writeVideo(t));
    }
    ASSERT_TRUE(writer.finish());
}

// A busy machine drops pictures: the rest keep their times in every container, and the
// file starts at the first picture and lasts until the last one has been shown.
TEST(RecordTimeline, PicturesAfterGapsKeepTheirTimesInEveryContainer)
{
    QTemporaryDir dir;
    constexpr int fps = 15;
    // Gaps after the first picture, in the middle and just before the last.
    std::vector<int64_t> times{0, 8, 9, 10};
    for (int64_t t = 11; t < 40; ++t)
        times.push_back(t);
    times.insert(times.end(), {41, 42, 47, 48, 55});
    for (const char *ext : {"mp4", "avi", "flv", "wmv"}) {
        SCOPED_TRACE(ext);
        const std::string path = dir.filePath(QString("gaps.") + ext).toStdString();
        ASSERT_NO_FATAL_FAILURE(writePictures(path, fps, times));
        const VideoFacts f = probeVideo(path);
        ASSERT_TRUE(f.ok);
        EXPECT_NEAR(f.duration, double(times.back() + 1) / fps, 0.002);
        const FrameSpan span = probeFrames(path);
        EXPECT_EQ(span.frames, int(times.size()));
        EXPECT_NEAR(span.last, double(times.back()) / fps, 0.002);
    }
}

// A busy machine drops whole seconds of pictures: key pictures still come every 2 s of the
// file's time in every container, so a player seeks into any part of it (and a cut file keeps
// all but its last fragment).
TEST(RecordTimeline, KeyPicturesComeEveryTwoSecondsOfTheFileHoweverManyPicturesWereDropped)
{
    QTemporaryDir dir;
    constexpr int fps = 15;
    // Gaps of 2.0, 2.7 and 6.7 s, across key times.
    std::vector<int64_t> times;
    for (int64_t t = 0; t <= 10; ++t)
        times.push_back(t);
    times.push_back(40);
    for (int64_t t = 41; t < 50; ++t)
        times.push_back(t);
    for (int64_t t = 100; t <= 130; ++t)
        times.push_back(t);
    times.push_back(160);
    for (const char *ext : {"mp4", "avi", "flv", "wmv"}) {
        SCOPED_TRACE(ext);
        const std::string path = dir.filePath(QString("dropped.") + ext).toStdString();
        ASSERT_NO_FATAL_FAILURE(writePictures(path, fps, times));
        const std::vector<double> keys = keyFrameTimes(path);
        ASSERT_FALSE(keys.empty());
        EXPECT_NEAR(keys.front(), 0, 0.002);
        for (size_t i = 1; i < keys.size(); ++i)
            EXPECT_LE(keys[i] - keys[i - 1], 2.0 + 0.002) << "key pictures at " << keys[i - 1] << " and " << keys[i];
        EXPECT_LE(double(times.back()) / fps - keys.back(), 2.0 + 0.002);
        // FFmpeg's reader restarts any WMV at its beginning, whatever its key pictures.
        if (std::string(ext) != "wmv")
            EXPECT_NEAR(seekLanding(path, 2.5), 2.0, 0.002) << "a seek to 2.5 s does not start at 2 s";
        EXPECT_NEAR(probeVideo(path).duration, double(times.back() + 1) / fps, 0.002);
    }
}

// An encoder stalled by a slow disk or a busy machine: the drawing thread's ticks wait for it a
// while and are then queued all the same (each a reference to a canvas), never left out of the
// file as a hole in its times.
TEST(RecordTimeline, AStalledEncoderStillGetsEveryTickInOrder)
{
    ov::EncodeQueue queue(2);
    const std::unique_ptr<AVFrame, void (*)(AVFrame *)> picture(ov::MediaWriter::newPicture(16, 16),
                                                                [](AVFrame *f) { av_frame_free(&f); });
    ASSERT_NE(picture, nullptr);
    constexpr int kTicks = 6;
    // Nobody encodes: the queue is full after two.
    for (int64_t pts = 0; pts < kTicks; ++pts)
        EXPECT_EQ(queue.push(picture.get(), pts, std::chrono::milliseconds(0)), ov::EncodeQueue::Push::Queued)
            << "tick " << pts;
    queue.end();
    std::vector<int64_t> encoded;
    ov::EncodeQueue::Entry entry;
    while (queue.pop(entry, std::chrono::milliseconds(0), nullptr)) {
        encoded.push_back(entry.pts);
        queue.done(entry);
    }
    EXPECT_EQ(encoded, (std::vector<int64_t>{0, 1, 2, 3, 4, 5}));
}

// The camera frames waiting for a recording are bounded by what their buffers hold, not by the
// bytes they use: a recycled buffer larger than its frame counts whole. Each row: the buffer each
// frame holds and the bytes it uses.
TEST(RecordMemory, TheWaitingFramesHoldNoMoreThanTheirBoundCountedOnWhatTheirBuffersHold)
{
    struct Row {
        const char *name;
        size_t held, used;
    };
    constexpr size_t kMB = size_t(1) << 20;
    const Row rows[] = {
        {"recycled buffers larger than their frames", kMB, 1024},
        {"frames using their whole buffers", kMB, kMB},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ov::FrameQueue queue;
        queue.setRecording(true);
        const auto t0 = Clock::now();
        constexpr int kFrames = 48;
        for (int i = 0; i < kFrames; ++i) {
            auto f = queue.acquire(64, 48, ov::RecordFrame::kMjpeg, 0);
            f->data.reserve(row.held);
            f->data.resize(row.used);
            queue.publish(std::move(f), t0 + std::chrono::milliseconds(i));
        }
        size_t held = 0;
        int kept = 0;
        while (auto f = queue.take(t0 - std::chrono::hours(1), t0 + std::chrono::hours(1))) {
            held += f->data.capacity();
            ++kept;
            queue.release(std::move(f));
        }
        EXPECT_LE(held, ov::FrameQueue::kMaxBytes) << kept << " frames kept";
        EXPECT_GE(kept, int(ov::FrameQueue::kMinPictures));
    }
}

// A camera that gives one picture and then none: the file keeps the recording's time with that
// picture repeated (and black before it, when it came late), and the log says how many of its
// pictures are repeats: all but the camera's one.
TEST(RecordTimeline, ACameraGivingNoNewPictureKeepsTimeAndTheLogCountsTheRepeats)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    setenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath("state")).constData(), 1);
    setenv("OV_DEMO_CAMERAS", "1", 1);
    ASSERT_EQ(ovInitDevs(nullptr, nullptr), 0);
    CamDevice dev = ovCreateDevice(1, 0);
    ASSERT_NE(dev, 0u);
    ASSERT_EQ(ovTestSetManualDelivery(dev, 1), 0);
    ASSERT_EQ(ovStartPreview(dev, [](CamDevice, CamImage, int) {}, nullptr, nullptr, nullptr, 2, 1, 0, 0, 0, 2), 0);
    const std::string path = dir.filePath("silent.mp4").toStdString();
    CamVideoCap cap = ovCreatVideoCap();
    ASSERT_EQ(ovVideoCapAddVideoSrc(cap, dev, 0, 0, 320, 240, 1, 255), 0);
    const VideoCapParams p = recordParams(path, 15, 320, 240);
    ASSERT_EQ(ovVideoCapPreCap(cap, &p), 0);
    ASSERT_EQ(ovVideoCapStart(cap), 0);
    // The camera's one picture, before or after the recording's first ticks (black then).
    ASSERT_EQ(ovTestDeliverFrames(dev, 1, ScaledMs(10000)), 1);
    // Until the file being written beside its name holds a few pictures (flushed every half second).
    ASSERT_TRUE(eventually([&] {
        for (const QFileInfo &f : QDir(dir.path()).entryInfoList(QDir::Files | QDir::Hidden))
            if (probeFrames(f.filePath().toStdString()).frames >= 3)
                return true;
        return false;
    }));
    ASSERT_EQ(ovVideoCapStop(cap), 0);
    ovDestroyVideoCap(cap);
    ovStopPreview(dev);
    ovReleaseDevice(dev);
    ovDeinitDevs();
    unsetenv("OV_DEMO_CAMERAS");
    const FrameSpan span = probeFrames(path);
    ASSERT_GT(span.frames, 2);
    EXPECT_NEAR(span.last, double(span.frames - 1) / 15, 0.002) << "a hole in the file's times";
    std::ifstream log(dir.filePath("state/ov/ov.log").toStdString());
    const std::string said = "recorder: " + path + ": " + std::to_string(span.frames - 1) + " of " +
                             std::to_string(span.frames) + " pictures repeat";
    int lines = 0;
    for (std::string line; std::getline(log, line);)
        lines += line.find(said) != std::string::npos;
    EXPECT_EQ(lines, 1) << said;
    unsetenv("XDG_STATE_HOME");
}

// A lesson recorded in a child process that is killed mid-recording (a crash or a
// power cut): every container the program offers keeps the pictures up to about
// the last second, with and without sound.
TEST(RecordEnds, AKilledRecordingKeepsItsPicturesInEveryContainer)
{
    QTemporaryDir dir;
    // The children's journal of recordings being written.
    const QString state = dir.filePath("state");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_STATE_HOME", state);
    struct Run {
        QString path;
        std::unique_ptr<QProcess> child;
        Clock::time_point started;
    };
    std::vector<Run> runs;
    for (const char *ext : {"mp4", "avi", "flv", "wmv"})
        for (const char *audio : {"0", "1"}) {
            Run r;
            r.path = dir.filePath(QString("killed-%1.%2").arg(audio, ext));
            r.child = std::make_unique<QProcess>();
            r.child->setProcessEnvironment(env);
            r.child->start(QString::fromUtf8(std::getenv("OV_RECORD_CHILD")), {"kill", r.path, audio});
            runs.push_back(std::move(r));
        }
    for (Run &r : runs) {
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (!r.child->canReadLine() && Clock::now() < deadline && r.child->state() != QProcess::NotRunning)
            r.child->waitForReadyRead(500);
        r.started = Clock::now();
        EXPECT_TRUE(r.child->canReadLine()) << r.path.toStdString() << " did not start recording";
    }
    for (Run &r : runs) {
        std::this_thread::sleep_until(r.started + std::chrono::seconds(5));
        if (r.child->state() != QProcess::NotRunning)
            ::kill(pid_t(r.child->processId()), SIGKILL);
        r.child->waitForFinished(10000);
    }
    std::vector<FrameSpan> spans;
    for (Run &r : runs) {
        const FrameSpan span = probeFrames(r.path.toStdString());
        spans.push_back(span);
        // 15 pictures a second: the last one kept starts at 4 s less a picture or later.
        EXPECT_GE(span.last, 4.0 - 1.0 / 15 - 0.01) << r.path.toStdString() << ": " << span.frames << " pictures in " << QFileInfo(r.path).size()
                                                       << " bytes";
        // AVI and WMV hold their length only in headers written at the end.
        const std::string path = r.path.toStdString();
        const bool headed = r.path.endsWith(".avi") || r.path.endsWith(".wmv");
        // Within half a millisecond is the same instant: FLV counts whole milliseconds.
        EXPECT_EQ(probeVideo(path).duration + 0.0005 >= span.last, !headed) << path << ": the length is missing or wrong";
    }
    // The next start repairs what the journal lists as cut: the repair copies each file into the
    // same container, and the copy takes the original's place.
    qputenv("XDG_STATE_HOME", state.toUtf8());
    std::vector<qint64> sizes;
    for (Run &r : runs)
        sizes.push_back(QFileInfo(r.path).size());
    // Called off (the program ends meanwhile): the originals stay as they were.
    EXPECT_EQ(ovVideoCapRepairCutRecordings([](void *) { return 1; }, nullptr), -1);
    for (size_t i = 0; i < runs.size(); ++i)
        EXPECT_EQ(QFileInfo(runs[i].path).size(), sizes[i]) << runs[i].path.toStdString();
    EXPECT_EQ(ovVideoCapRepairCutRecordings(nullptr, nullptr), 4) << "the AVI and WMV recordings, each once";
    for (size_t i = 0; i < runs.size(); ++i) {
        const std::string path = runs[i].path.toStdString();
        const VideoFacts repaired = probeVideo(path);
        EXPECT_TRUE(repaired.ok) << path;
        EXPECT_GE(repaired.duration + 0.0005, spans[i].last) << path;
        EXPECT_GE(probeFrames(path).frames, spans[i].frames - 1) << path;
    }
    EXPECT_EQ(ovVideoCapRepairCutRecordings(nullptr, nullptr), 0) << "repaired twice";
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), runs.size()) << "a copy was left";
}

// A recording that has begun is never removed by whoever drops it unfinished (a second start on
// its writer, a cancel, the writer's end): it stays, and the next start repairs it as cut.
TEST(RecordEnds, ABegunRecordingDroppedUnfinishedStaysForTheRepair)
{
    const struct {
        const char *what;
        std::function<void(std::optional<ov::MediaWriter> &, const QString &)> drop;
    } cases[] = {
        {"dropped", [](std::optional<ov::MediaWriter> &w, const QString &) { w->discard(); }},
        {"begun again for another file",
         [](std::optional<ov::MediaWriter> &w, const QString &other) {
             EXPECT_EQ(w->create(other.toStdString(), false), ov::MediaWriter::Error::None);
         }},
        {"ended with its writer", [](std::optional<ov::MediaWriter> &w, const QString &) { w.reset(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        qputenv("XDG_STATE_HOME", dir.filePath("state").toUtf8());
        const QString lesson = dir.filePath("lesson.avi");
        std::optional<ov::MediaWriter> writer(std::in_place);
        ASSERT_EQ(writer->create(lesson.toStdString(), false), ov::MediaWriter::Error::None);
        ASSERT_TRUE(writer->begin(160, 120, 15, 2));
        for (int64_t t = 0; t < 45; ++t) {
            ASSERT_NE(writer->canvas(), nullptr);
            ASSERT_TRUE(writer->writeVideo(t));
        }
        ASSERT_TRUE(writer->flushToDisk());
        c.drop(writer, dir.filePath("next.avi"));
        writer.reset();
        EXPECT_GT(QFileInfo(lesson).size(), 0) << "the begun recording was removed";
        EXPECT_EQ(ovVideoCapRepairCutRecordings(nullptr, nullptr), 1) << "the next start does not repair it";
        EXPECT_GT(probeVideo(lesson.toStdString()).duration, 1.5);
        qunsetenv("XDG_STATE_HOME");
    }
}

// A recording whose name nothing had when it was asked for, but another file took before the
// recording began (its first picture), takes the next free name and says which; the other file
// stays as it was.
TEST(RecordStart, ANameTakenBeforeTheRecordingBeganGivesTheNextFreeOneAndSaysSo)
{
    QTemporaryDir dir;
    qputenv("XDG_STATE_HOME", dir.filePath("state").toUtf8());
    const QString asked = dir.filePath("lesson.mp4"), next = dir.filePath("lesson_001.mp4");
    CamVideoCap cap = ovCreatVideoCap();
    ASSERT_EQ(ovVideoCapAddVideoSrcWIFI(cap, 0, 0, 0, 0, 1, 255), 0);
    const VideoCapParams p = recordParams(asked.toStdString(), 10, 0, 0);
    ASSERT_EQ(ovVideoCapPreCap(cap, &p), 0);
    ASSERT_EQ(ovVideoCapStart(cap), 0);
    char path[4096] = {};
    EXPECT_EQ(ovVideoCapGetPath(cap, path, sizeof path), -1) << "a path before the recording began";
    {
        QFile other(asked);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("someone else's");
    }
    const int stride = 160 * 3;
    const auto rows = bottomFirst(quadrants(160, 120, 3, stride), stride);
    pushFor(cap, rows, stride, 3, 1000);
    ASSERT_EQ(ovVideoCapStop(cap), 0);
    ASSERT_EQ(ovVideoCapGetPath(cap, path, sizeof path), 0);
    EXPECT_EQ(QString::fromUtf8(path), next);
    ovDestroyVideoCap(cap);
    QFile other(asked);
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), "someone else's") << "the other file was replaced";
    EXPECT_TRUE(probeVideo(next.toStdString()).ok);
    qunsetenv("XDG_STATE_HOME");
}

// A cut recording that no longer reads as its container is left as it was.
TEST(RecordEnds, ARepairThatCannotFinishLeavesTheOriginal)
{
    QTemporaryDir dir;
    const QString state = dir.filePath("state");
    const QString broken = dir.filePath("broken.avi");
    QString out;
    ASSERT_EQ(runChild("cut", broken, &out, state), 0);
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << "the same file, other bytes";
        f.write(QByteArray("RIFF\0\0\0\0AVI LIST") + QByteArray(4000, 'x'));
    }
    const QByteArray before = [&] {
        QFile in(broken);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }();
    qputenv("XDG_STATE_HOME", state.toUtf8());
    EXPECT_EQ(ovVideoCapRepairCutRecordings(nullptr, nullptr), 0);
    qunsetenv("XDG_STATE_HOME");

    QFile again(broken);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "a copy was left";
}

// A recording is made beside the name the user chose and takes it once it has begun: a program
// that dies before its first picture leaves the older file of that name as it was, and the next
// start removes the empty file it had made.
TEST(RecordEnds, AProgramDyingBeforeItsRecordingBeganLeavesTheOlderFileAndTheNextStartItsFreshOne)
{
    QTemporaryDir dir;
    const QString state = dir.filePath("state");
    const QString lesson = dir.filePath("lesson.mp4");
    const QByteArray older("last week's lesson");
    {
        QFile f(lesson);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(older);
    }
    const auto read = [&] {
        QFile f(lesson);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QString out;
    ASSERT_EQ(runChild("unbegun", lesson, &out, state), 0);
    EXPECT_EQ(read(), older);
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(left.size(), 2) << "the fresh file the recording was to go into is not beside the lesson";

    qputenv("XDG_STATE_HOME", state.toUtf8());
    EXPECT_EQ(ovVideoCapRepairCutRecordings(nullptr, nullptr), 0);
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(read(), older);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"lesson.mp4"});
}

// A cut recording that was moved away or written to while it was being repaired is left as it
// is then, and its note stays: the next start repairs it.
TEST(RecordEnds, ARecordingThatChangedDuringItsRepairIsRepairedAtTheNextStart)
{
    const struct {
        const char *change;
        void (*meanwhile)(const QString &path);
        void (*after)(const QString &path);
    } cases[] = {
        {"moved away and back", [](const QString &p) { QFile::rename(p, p + ".away"); },
         [](const QString &p) { QFile::rename(p + ".away", p); }},
        {"written to", [](const QString &p) {
             QFile f(p);
             if (f.open(QIODevice::Append))
                 f.write(QByteArray(16, '\0'));
         }, [](const QString &) {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        QTemporaryDir dir;
        const QString state = dir.filePath("state");
        const QString lesson = dir.filePath("lesson.avi");
        QString out;
        ASSERT_EQ(runChild("cut", lesson, &out, state), 0);
        qputenv("XDG_STATE_HOME", state.toUtf8());
        // The repair asks whether it is called off before each recording and between the packets
        // it copies: the change comes amid the copying.
        struct Change {
            QString path;
            void (*act)(const QString &);
            int asked = 0;
        } change{lesson, c.meanwhile};
        const auto changeAmidCopying = [](void *user) {
            auto *ch = static_cast<Change *>(user);
            if (++ch->asked == 3)
                ch->act(ch->path);
            return 0;
        };
        EXPECT_EQ(ovVideoCapRepairCutRecordings(changeAmidCopying, &change), 0)
            << "a copy of what was there before took its place";
        ASSERT_GT(change.asked, 3);
        c.after(lesson);
        EXPECT_FALSE(probeVideo(lesson.toStdString()).duration > 1.5);
        EXPECT_EQ(ovVideoCapRepairCutRecordings(nullptr, nullptr), 1) << "the note was crossed off";
        qunsetenv("XDG_STATE_HOME");
        EXPECT_GT(probeVideo(lesson.toStdString()).duration, 1.5);
    }
}

TEST(RecordEnds, AFullDiskEndsTheRecordingKeepingWhatWasWrittenAndAProgramEndingMidRecordingLeavesAPlayableFile)
{
    QTemporaryDir dir;
    QString out;
    const QString full = dir.filePath("full.mp4");
    EXPECT_EQ(runChild("fsize", full, &out, dir.filePath("state")), 0);
    // The recording ends by itself, says the disk is full, and is not reported finished.
    EXPECT_EQ(out.trimmed(), "error 1 stop -1 again -1");
    const FrameSpan kept = probeFrames(full.toStdString());
    EXPECT_GE(kept.frames, 5) << "what was written before the disk filled up was lost";

    // A program ending 1.5 s into its recording, and (several times, as the camera's first
    // pictures may or may not come before the end) one ending as soon as it started: each ends
    // normally and leaves a file that plays for as long as it recorded.
    const struct {
        const char *mode;
        int runs;
        double atLeast; // seconds
    } ends[] = {{"exit", 1, 1.0}, {"exit-at-once", 8, 0.0}};
    for (const auto &e : ends)
        for (int run = 0; run < e.runs; ++run) {
            SCOPED_TRACE(std::string(e.mode) + " " + std::to_string(run));
            const QString ended = dir.filePath(QStringLiteral("ended-%1-%2.mp4").arg(QLatin1String(e.mode)).arg(run));
            EXPECT_EQ(runChild(e.mode, ended, &out, dir.filePath("state")), 0) << "the program did not end normally";
            const VideoFacts f = probeVideo(ended.toStdString());
            EXPECT_TRUE(f.ok);
            EXPECT_GT(f.duration, e.atLeast);
            std::vector<VideoPicture> pics;
            EXPECT_TRUE(decodePictures(ended.toStdString(), pics));
        }
}

// A program returning from main while every camera's frame callback still works on its picture
// through the library, its recorder made before or after the cameras: the callbacks keep their
// pictures and the library until they return, the program ends normally, and the recording is
// finished.
TEST(RecordEnds, AProgramEndingWhileItsFrameCallbacksRunEndsCleanlyAndFinishesItsRecording)
{
    QTemporaryDir dir;
    struct Run {
        const char *recorderFirst;
        QString path;
        std::unique_ptr<QProcess> child;
    };
    std::vector<Run> runs;
    for (const char *recorderFirst : {"0", "1"}) {
        Run r{recorderFirst, dir.filePath(QString("busy-%1.mp4").arg(recorderFirst)), std::make_unique<QProcess>()};
        r.child->start(QString::fromUtf8(std::getenv("OV_RECORD_CHILD")), {"busy-exit", r.path, recorderFirst});
        runs.push_back(std::move(r));
    }
    for (Run &r : runs) {
        SCOPED_TRACE(std::string("recorder first: ") + r.recorderFirst);
        const bool ended = r.child->waitForFinished(ScaledMs(60000));
        if (!ended) {
            r.child->kill();
            r.child->waitForFinished(5000);
        }
        ASSERT_TRUE(ended) << "the program did not end";
        const QString errors = QString::fromUtf8(r.child->readAllStandardError());
        ASSERT_EQ(r.child->exitStatus(), QProcess::NormalExit) << "crashed: " << errors.toStdString();
        EXPECT_EQ(r.child->exitCode(), 0) << errors.toStdString();
        const VideoFacts f = probeVideo(r.path.toStdString());
        EXPECT_TRUE(f.ok);
        std::vector<VideoPicture> pics;
        EXPECT_TRUE(decodePictures(r.path.toStdString(), pics));
        EXPECT_FALSE(pics.empty());
    }
}

} // namespace
