// Frames of the Wi-Fi link: from the camera library's buffer through the shared frame
// path to the main window.
#include "WifiLinkFixture.h"

#include "CamImageConvert.h"
#include "CamImageHolder.h"
#include "HostilePictures.h"
#include "ImageAllocationLimit.h"
#include "PictureDecoder.h"
#include "PictureMemoryGate.h"
#include "kavix.h"

#include <QImageReader>

#include <thread>

namespace {

using WifiFrames = WifiLinkFixture;

TEST(WifiFrameCount, OnlyCountsThatFitTheBufferAreFrames)
{
    std::vector<unsigned char> buffer(KAVIX_FRAME_BUFFER_SIZE, 0);
    const struct {
        qint32 count;
        int frame;
    } cases[] = {{0, 0}, {-5, 0}, {1, 1}, {KAVIX_FRAME_CAPACITY, KAVIX_FRAME_CAPACITY}, {KAVIX_FRAME_CAPACITY + 1, 0}};
    for (const auto &c : cases) {
        qToLittleEndian<qint32>(c.count, buffer.data() + KAVIX_FRAME_COUNT_OFFSET);
        EXPECT_EQ(WifiDeviceLink::FrameCount(buffer.data()), c.frame) << c.count;
    }
    EXPECT_EQ(WifiDeviceLink::FrameCount(nullptr), 0);
}

TEST_F(WifiFrames, PngReachesTheHostPixelExactAfterGarbageIsDropped)
{
    open();
    const QImage picture = patternImage(64, 48);
    KavixFake::queueFrame({'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});
    KavixFake::queueFrame(encoded(picture));
    ASSERT_EQ(ov->StartPreview(), 0);
    ASSERT_TRUE(waitUntil([&] { return frames() == 1; }));
    EXPECT_EQ(lastFrame().convertToFormat(QImage::Format_RGB888), picture);
    settle(200);
    EXPECT_EQ(frames(), 1);
}

TEST_F(WifiFrames, NothingWithoutAHostOrAFrame)
{
    open(false);
    KavixFake::queueFrame(encoded(patternImage(16, 16)));
    ov->StartPreview();
    // The frame is taken and handled with no main window to see it.
    ASSERT_TRUE(waitUntil([&] { return callCount("Get_Frame") >= 3; }));
    ov->AttachHost(host.get());
    ov->AttachFrameSink(host.get());
    ASSERT_TRUE(waitUntil([&] { return callCount("Get_Frame") >= 6; }));
    EXPECT_EQ(frames(), 0);
    ov.reset();

    // Count 0 passes: no frame, no first-frame step.
    KavixFake::reset();
    open();
    ov->StartPreview();
    ASSERT_TRUE(waitUntil([&] { return callCount("Get_Frame") >= 4; }));
    EXPECT_EQ(frames(), 0);
    EXPECT_EQ(ov->QueryResolutionCount(), 0);
    settle(200);
    EXPECT_EQ(callCount("getResolutionParmas"), 0);
}

// The frame thread's picture, handed over without a copy where it can be, against the old
// path: the decoded picture copied into a library image, the mode's steps, the copying
// conversion.
TEST_F(WifiFrames, EveryColourModeShowsWhatTheCopyingStepsShowed)
{
    open();
    const QImage picture = patternImage(64, 48);
    const CamImageHolder decoded(QImageToCamImage(picture));
    using enum ColorMode;
    const struct {
        ColorMode mode;
        int threshold; // -1: off
    } cases[] = {{Color, -1}, {Inverse, -1}, {Gray, -1}, {Binary, -1}, {Color, 90}, {Color, -1}};
    ASSERT_EQ(ov->StartPreview(), 0);
    int shown = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << ColorModeIndex(c.mode) << " threshold " << c.threshold);
        setColourMode(*ov, c.mode, c.threshold);
        KavixFake::queueFrame(encoded(picture));
        ASSERT_TRUE(waitUntil([&] { return frames() == shown + 1; }));
        ++shown;
        const CamImageHolder stepped(modeSteps(decoded.get(), c.mode, c.threshold));
        QImage expected;
        ASSERT_TRUE(CamImageToQImage(stepped.get(), expected));
        EXPECT_EQ(lastFrame().convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
    }
}

TEST_F(WifiFrames, BinaryModeWithThresholdEqualsColourModeWithThreshold)
{
    open();
    const std::vector<unsigned char> png = encoded(patternImage(40, 30));
    ov->SetThresholdOn(true);
    ov->SetColorModeBinary();
    KavixFake::queueFrame(png);
    ov->StartPreview();
    ASSERT_TRUE(waitUntil([&] { return frames() == 1; }));
    const QImage binary = lastFrame();
    ov->SetColorModeColor();
    KavixFake::queueFrame(png);
    ASSERT_TRUE(waitUntil([&] { return frames() == 2; }));
    EXPECT_EQ(lastFrame(), binary);
    EXPECT_EQ(binary.format(), QImage::Format_Indexed8);
}

TEST_F(WifiFrames, PauseAndResumeStartTheStreamAgainWithoutANewTableFetch)
{
    KavixFake::setTable(tableBytes(kThreeRows));
    open();
    KavixFake::queueFrame(encoded(patternImage(16, 16)));
    ov->StartPreview();
    ASSERT_TRUE(waitUntil([&] { return frames() == 1 && !counts.empty(); }));
    nowMs += 5000; // past the fetch interval: only a known list keeps the frames from asking

    ov->StopPreview();
    const int gets = callCount("Get_Frame");
    settle(200);
    EXPECT_EQ(callCount("Get_Frame"), gets) << "a pass after StopPreview returned";

    ov->StartPreview();
    KavixFake::queueFrame(encoded(patternImage(16, 16)));
    KavixFake::queueFrame(encoded(patternImage(16, 16)));
    ASSERT_TRUE(waitUntil([&] { return frames() == 3; }));
    EXPECT_EQ(KavixFake::httpStarts(), 2);
    settle(200);
    EXPECT_EQ(callCount("getResolutionParmas"), 1);
}

TEST_F(WifiFrames, AFailedTableFetchIsAskedAgainASecondLaterUntilTheListIsKnown)
{
    KavixFake::setTable(std::nullopt);
    open();
    ov->StartPreview();
    // n frames at a time of the clock, then the table fetches made so far.
    const auto fetchesAfter = [&](qint64 ms, int n, int expected) {
        nowMs = ms;
        const int had = frames();
        for (int i = 0; i < n; ++i)
            KavixFake::queueFrame(encoded(patternImage(16, 16)));
        EXPECT_TRUE(waitUntil([&] { return frames() == had + n; }));
        EXPECT_TRUE(waitUntil([&] { return callCount("getResolutionParmas") >= expected; }));
        settle(100);
        EXPECT_EQ(callCount("getResolutionParmas"), expected) << "at " << ms;
    };
    fetchesAfter(1000000, 3, 1);
    fetchesAfter(1000900, 3, 1); // within a second of the last
    fetchesAfter(1001000, 1, 2);
    EXPECT_TRUE(counts.empty());

    KavixFake::setTable(tableBytes(kThreeRows));
    fetchesAfter(1002000, 1, 3);
    ASSERT_TRUE(waitUntil([&] { return !counts.empty(); }));
    EXPECT_EQ(counts, std::vector<int>{3});
    EXPECT_EQ(ov->QueryResolutionCount(), 3);
    // Known: no frame asks again, however late.
    fetchesAfter(1010000, 3, 3);
}

TEST_F(WifiFrames, CaptureToFileReturnsAtOnceWhileStopped)
{
    open();
    const QString path = dir.filePath(QStringLiteral("still.bmp"));
    const auto start = std::chrono::steady_clock::now();
    ov->CaptureToFile(path, false, {}, false, 0, 0);
    // The bound for a running link is 3 s; a stopped link does not wait for it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(QFile::exists(path));

    KavixFake::queueFrame(encoded(patternImage(32, 24)));
    for (int i = 0; i < 40; ++i)
        KavixFake::queueFrame(encoded(patternImage(32, 24)));
    ov->StartPreview();
    ASSERT_TRUE(waitUntil([&] { return frames() > 0; }));
    ov->CaptureToFile(path, false, {}, false, 0, 0);
    EXPECT_EQ(savedSize(path), QSize(32, 24));
}

// A snapshot asked for just before the camera went quiet is refused, not saved from the first
// picture after it came back, even when the frame thread had no turn while it was away.
TEST_F(WifiFrames, ASnapshotIsNotTakenFromThePictureAfterAnUnnoticedAbsence)
{
    open();
    int refusals = 0;
    QObject::connect(ov.get(), &OvInterface::CaptureRefused, &receiver, [&] { ++refusals; }, Qt::QueuedConnection);
    KavixFake::queueFrame(encoded(patternImage(32, 24)));
    ov->StartPreview();
    ASSERT_TRUE(waitUntil([&] { return frames() == 1; }));
    // The thread waits for the next picture, as in a reconnection that takes its time.
    KavixFake::hold(kavix_fake::Command::Frame);
    ASSERT_TRUE(KavixFake::waitUntilHeld(kavix_fake::Command::Frame, std::chrono::seconds(10)));
    const QString path = dir.filePath(QStringLiteral("away.jpg"));
    ov->RequestCapture(path, false, {}, false, 0);
    nowMs += 5000;
    KavixFake::queueFrame(encoded(patternImage(32, 24)));
    KavixFake::release();
    ASSERT_TRUE(waitUntil([&] { return frames() == 2 && refusals == 1; })) << "the snapshot was not refused";
    EXPECT_FALSE(QFile::exists(path));
}

// A JPEG whose header claims w x h though it holds only an 8x8 picture: what a hostile
// camera sends to make the program decode a huge picture.
std::vector<unsigned char> asVector(const QByteArray &bytes)
{
    return {bytes.begin(), bytes.end()};
}

std::vector<unsigned char> jpegClaiming(int w, int h)
{
    std::vector<unsigned char> bytes = encoded(patternImage(8, 8), "JPG");
    for (size_t i = 0; i + 8 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            qToBigEndian<quint16>(quint16(h), bytes.data() + i + 5);
            qToBigEndian<quint16>(quint16(w), bytes.data() + i + 7);
            break;
        }
    return bytes;
}

// Each picture is decoded only within a pixel budget: the size table's largest row, else
// (and at most) 8192 x 8192. A larger one is dropped from its header and logged once.
TEST_F(WifiFrames, PicturesOverTheBudgetAreDroppedFromTheirHeaderAndLoggedOnce)
{
    // As the program: Qt's own limit is a picture's budget.
    const int limit = QImageReader::allocationLimit();
    InitImageAllocationLimit();
    qputenv("XDG_STATE_HOME", QFile::encodeName(dir.path()));
    const struct {
        const char *name;
        std::vector<std::array<int, 3>> rows;
        std::vector<unsigned char> picture;
        bool shown;
    } cases[] = {
        {"no table, huge header", {}, jpegClaiming(8200, 8200), false},
        {"no table, small", {}, encoded(patternImage(64, 48)), true},
        {"table, one pixel wider than its largest row", {{320, 240, 30}, {640, 480, 25}},
         encoded(patternImage(641, 480)), false},
        {"table, its largest row", {{320, 240, 30}, {640, 480, 25}}, encoded(patternImage(640, 480)), true},
        {"table, its largest row turned", {{320, 240, 30}, {640, 480, 25}}, encoded(patternImage(480, 640)), true},
        {"hostile table, huge header", {{16000, 16000, 10}}, jpegClaiming(8200, 8200), false},
        // Whatever the format: a GIF's logical screen, which Qt's reader does not report as its
        // size, and a PNG that holds its 16000 x 16000 pixels in 249 KB.
        {"no table, 35-byte GIF on a huge screen", {}, asVector(HostilePictures::screenGif(16000, 1)), false},
        {"hostile table, 35-byte GIF on a huge screen", {{16000, 16000, 10}},
         asVector(HostilePictures::screenGif(16000, 1)), false},
        {"table, GIF screen one pixel wider than its largest row", {{320, 240, 30}, {640, 480, 25}},
         asVector(HostilePictures::screenGif(641, 1)), false},
        {"no table, whole PNG of 16000 x 16000", {}, asVector(HostilePictures::flatPng(16000)), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ov.reset();
        KavixFake::reset();
        counts.clear(); // the new link's list is waited for, not the last one's
        if (c.rows.empty()) {
            open();
        } else {
            openWithList(c.rows);
            ov->StopPreview();
        }
        const int before = frames();
        for (int i = 0; i < 2; ++i)
            link->ProcessWifiFrame(c.picture.data(), int(c.picture.size()));
        EXPECT_EQ(frames() - before, c.shown ? 2 : 0);
    }
    qunsetenv("XDG_STATE_HOME");
    QImageReader::setAllocationLimit(limit);
    QFile log(dir.filePath(QStringLiteral("ov/ov.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_EQ(text.count("camera picture of 8200x8200 over 67108864 pixels: dropped"), 2) << "once per link";
    EXPECT_EQ(text.count("camera picture of 641x480 over 307200 pixels: dropped"), 1);
    EXPECT_EQ(text.count("camera picture of 641x641 over 307200 pixels: dropped"), 1);
    EXPECT_EQ(text.count("camera picture of 16000x16000 over 67108864 pixels: dropped"), 3);
}

// A frame being decoded when the link stops ends there instead of running on (a costly frame
// would hold the program's end): stopping does not wait for the decode, and the frame is
// dropped as stopped, not as refused. The test holds nearly all the decodes' memory, so the
// frame's decode waits for it until the stop.
TEST_F(WifiFrames, StoppingTheLinkEndsTheFrameBeingDecoded)
{
    qputenv("XDG_STATE_HOME", QFile::encodeName(dir.path()));
    open();
    PictureMemoryGate::Ticket jam;
    ASSERT_TRUE(jam.hold(PictureDecoder::kProcessBudget - (1 << 20), std::chrono::milliseconds(0)));
    KavixFake::queueFrame(encoded(patternImage(640, 480)));
    ASSERT_EQ(ov->StartPreview(), 0);
    ASSERT_TRUE(waitUntil([] { return PictureMemoryGate::instance().waiting() == 1; }));
    ov->StopPreview();
    EXPECT_EQ(PictureMemoryGate::instance().waiting(), 0);
    jam.hold(0, std::chrono::milliseconds(0));
    EXPECT_EQ(frames(), 0);
    qunsetenv("XDG_STATE_HOME");
    QFile log(dir.filePath(QStringLiteral("ov/ov.log")));
    EXPECT_FALSE(log.open(QIODevice::ReadOnly) && log.readAll().contains("camera picture dropped"))
        << "the frame waited for memory until its wait ran out";
}

} // namespace

namespace {

// The thread checker's case: the link paused and resumed while commands run on their
// thread and captures wait for frames.
TEST_F(WifiFrames, PauseResumeCyclesAmidCommandsAndCaptures)
{
    KavixFake::setTable(tableBytes(kThreeRows));
    open();
    const std::vector<unsigned char> png = encoded(patternImage(32, 24));
    std::atomic<bool> feeding{true};
    std::thread feeder([&] {
        while (feeding.load()) {
            KavixFake::queueFrame(png);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    for (int i = 0; i < 100; ++i) {
        ov->StartPreview();
        ov->SetWifiName(QStringLiteral("Room %1").arg(i));
        ov->SetResolution(i % 3);
        ov->QueryResolutionCount();
        ov->RequestCapture(dir.filePath(QStringLiteral("c%1.bmp").arg(i)), i % 2 == 0, QRect(0, 0, 16, 16), false, 90);
        if (i % 10 == 0)
            ov->CaptureToFile(dir.filePath(QStringLiteral("s%1.bmp").arg(i)), false, {}, i % 20 == 0, 0, 0);
        ov->SetColorModeGray();
        QCoreApplication::processEvents();
        ov->StopPreview();
        ov->SetColorModeColor();
    }
    feeding.store(false);
    feeder.join();
    ov->StartPreview();
    EXPECT_TRUE(waitUntil([&] { return KavixFake::httpStarts() == 101 && !results.empty(); }))
        << KavixFake::httpStarts();
}

} // namespace
