// Every frame's processing and routing, captures, corners and recognition requests.
#include "AutoScanCounter.h"
#include "CamImageConvert.h"
#include "CamImageHolder.h"
#include "CameraTestSupport.h"
#include "FullDisk.h"
#include "HeldCamera.h"
#include "ReducedFrame.h"
#include "ovr.h"
#include "ovrtest.h"

#include <QFileInfo>
#include <QSignalSpy>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

class OvInterfaceFrames : public FacadeFixture
{
protected:
    void SetUp() override { open("1234:2"); }
    // One frame through the library's frame callback on this thread.
    void feed(CamImage frame, int n = 2) { OvInterface::VideoFrameCallback(ov->GetMainDevice(), frame, n); }
};

QRgb pixel(const QImage &image)
{
    return image.pixel(image.width() / 2, image.height() / 2);
}

TEST_F(OvInterfaceFrames, ColourModesAndThreshold)
{
    // BGR 10, 100, 200: grey by BT.601 weights is 120.
    const CamImage frame = solidFrame(16, 8, 10, 100, 200);
    using enum ColorMode;
    const struct {
        ColorMode mode;
        int threshold; // -1: off
        QRgb expected;
    } cases[] = {
        {Color, -1, qRgb(200, 100, 10)}, {Inverse, -1, qRgb(55, 155, 245)}, {Gray, -1, qRgb(120, 120, 120)},
        {Binary, -1, qRgb(255, 255, 255)}, // an even page is all background
        {Inverse, 100, qRgb(255, 255, 255)}, {Inverse, 128, qRgb(0, 0, 0)}, {Binary, 119, qRgb(255, 255, 255)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << ColorModeIndex(c.mode) << " threshold " << c.threshold);
        setColourMode(*ov, c.mode, c.threshold);
        feed(frame);
        const QImage shown = host->frame();
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown.size(), QSize(16, 8));
        const QRgb p = pixel(shown);
        EXPECT_NEAR(qRed(p), qRed(c.expected), 1);
        EXPECT_NEAR(qGreen(p), qGreen(c.expected), 1);
        EXPECT_NEAR(qBlue(p), qBlue(c.expected), 1);
    }
    ovReleaseImage(frame);
}

// A frame only shown reaches the views as it was decoded, not copied, unless a step of the
// library is due after all: another colour mode or a threshold, or a capture waiting for a whole
// frame (a smaller one leaves the capture waiting).
TEST_F(OvInterfaceFrames, ShownPicturesGoAsDecodedUnlessALibraryStepIsDue)
{
    using enum ColorMode;
    const QSize decodedSize(16, 8);
    const struct {
        const char *what;
        ColorMode mode;
        int threshold; // -1: off
        QSize camera;
        bool capture;
        bool asDecoded;
        QRgb expected;
    } cases[] = {
        {"colour, smaller", Color, -1, {32, 16}, false, true, qRgb(200, 100, 10)},
        {"colour, whole", Color, -1, decodedSize, false, true, qRgb(200, 100, 10)},
        {"grey", Gray, -1, {32, 16}, false, false, qRgb(120, 120, 120)},
        {"threshold", Color, 100, {32, 16}, false, false, qRgb(255, 255, 255)},
        {"whole, a capture waits", Color, -1, decodedSize, true, false, qRgb(200, 100, 10)},
        {"smaller, a capture waits", Color, -1, {32, 16}, true, true, qRgb(200, 100, 10)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        setColourMode(*ov, c.mode, c.threshold);
        const QString shot = file("shown.bmp");
        QFile::remove(shot);
        if (c.capture)
            ov->RequestCapture(shot, false, {}, false, 0);
        QImage picture(decodedSize, QImage::Format_RGB32);
        picture.fill(qRgb(200, 100, 10));
        const uchar *rows = picture.constBits();
        const int before = host->frameCount();
        ov->ProcessShownPicture(std::move(picture), c.camera, 2, QString());
        ASSERT_EQ(host->frameCount(), before + 1);
        const QImage shown = host->frame();
        EXPECT_EQ(shown.constBits() == rows, c.asDecoded);
        EXPECT_EQ(shown.size(), decodedSize);
        EXPECT_EQ(ReducedFrame::CameraSize(shown), c.camera);
        const QRgb p = pixel(shown);
        EXPECT_NEAR(qRed(p), qRed(c.expected), 1);
        EXPECT_NEAR(qGreen(p), qGreen(c.expected), 1);
        EXPECT_NEAR(qBlue(p), qBlue(c.expected), 1);
        EXPECT_EQ(savedSize(shot), c.capture && !c.asDecoded ? decodedSize : QSize());
        if (c.capture && c.asDecoded) { // served by the next whole frame
            const CamImage whole = solidFrame(16, 8, 10, 100, 200);
            feed(whole);
            ovReleaseImage(whole);
            EXPECT_EQ(savedSize(shot), decodedSize);
        }
    }
}

// Each mode's shown picture, pixel for pixel, against the mode's library step followed by the
// copying conversion, on a picture with detail (the threshold's neighbourhoods see edges).
TEST_F(OvInterfaceFrames, ShownPicturesEqualTheModesStepsThroughTheCopyingConversion)
{
    QImage pattern(61, 37, QImage::Format_RGB32);
    for (int y = 0; y < pattern.height(); ++y)
        for (int x = 0; x < pattern.width(); ++x)
            pattern.setPixel(x, y, qRgb((x * 7 + y) % 256, (y * 11) % 256, (x * y) % 256));
    const CamImageHolder frame(QImageToCamImage(pattern));
    using enum ColorMode;
    const struct {
        ColorMode mode;
        int threshold; // -1: off
    } cases[] = {{Color, -1}, {Inverse, -1}, {Gray, -1}, {Binary, -1}, {Color, 90}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << ColorModeIndex(c.mode) << " threshold " << c.threshold);
        setColourMode(*ov, c.mode, c.threshold);
        feed(frame.get());
        const CamImageHolder stepped(modeSteps(frame.get(), c.mode, c.threshold));
        QImage expected;
        ASSERT_TRUE(CamImageToQImage(stepped.get(), expected));
        const QImage shown = host->frame();
        EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
    }
}

TEST_F(OvInterfaceFrames, BinaryModeKeepsStrokesBlack)
{
    CamImage frame = solidFrame(64, 64, 230, 230, 230);
    const int rect[4] = {28, 8, 6, 48};
    const CamImage stroke = solidFrame(6, 48, 20, 20, 20);
    ovBlendImage(frame, rect, stroke, nullptr, 0, 0);
    ov->SetColorModeBinary();
    feed(frame);
    const QImage shown = host->frame();
    EXPECT_EQ(qGray(shown.pixel(30, 30)), 0);
    EXPECT_EQ(qGray(shown.pixel(5, 30)), 255);
    ovReleaseImage(stroke);
    ovReleaseImage(frame);
}

TEST_F(OvInterfaceFrames, ThresholdStartsAt128)
{
    EXPECT_EQ(ov->GetThreshold(), 128);
    EXPECT_FALSE(ov->IsThresholdOn());
}

TEST_F(OvInterfaceFrames, SwitchOffServesAndRoutesNothing)
{
    const CamImage frame = solidFrame(16, 16, 0, 0, 0);
    QSignalSpy saved(ov.get(), &OvInterface::ScanFinished);
    ov->RequestCapture(file("held.bmp"), false, {}, false, 0);
    ov->SetFrameProcessingOn(false);
    feed(frame);
    EXPECT_EQ(host->frameCount(), 0);
    EXPECT_FALSE(QFile::exists(file("held.bmp")));
    // The request waits for the next processed frame.
    ov->SetFrameProcessingOn(true);
    feed(frame);
    EXPECT_EQ(host->frameCount(), 1);
    EXPECT_TRUE(QFile::exists(file("held.bmp")));
    EXPECT_EQ(saved.count(), 1);
    ovReleaseImage(frame);
}

TEST_F(OvInterfaceFrames, RequestsBeforeAFrameEachGetTheirOwnFile)
{
    // Snapshots asked for faster than the camera delivers frames are all saved, none replaced.
    const CamImage frame = solidFrame(16, 16, 0, 0, 0);
    QSignalSpy saved(ov.get(), &OvInterface::ScanFinished);
    const QStringList names{file("first.bmp"), file("second.bmp"), file("third.bmp")};
    for (const QString &name : names)
        ov->RequestCapture(name, false, {}, false, 0);
    feed(frame);
    for (const QString &name : names)
        EXPECT_TRUE(QFile::exists(name)) << name.toStdString();
    EXPECT_EQ(saved.count(), 3);
    // Served once: the next frame saves nothing again.
    for (const QString &name : names)
        QFile::remove(name);
    feed(frame);
    EXPECT_EQ(saved.count(), 3);
    EXPECT_FALSE(QFile::exists(names.first()));
    ovReleaseImage(frame);
}

TEST_F(OvInterfaceFrames, AFullRequestQueueRefusesAloudAndKeepsWhatItHolds)
{
    const CamImage frame = solidFrame(16, 16, 0, 0, 0);
    QSignalSpy saved(ov.get(), &OvInterface::ScanFinished);
    const int held = OvInterface::kPendingCaptureLimit;
    qputenv("XDG_STATE_HOME", QFile::encodeName(dir.path()));
    for (int i = 0; i <= held; ++i)
        ov->RequestCapture(dir.filePath(QStringLiteral("shot%1.bmp").arg(i)), false, {}, false, 0);
    qunsetenv("XDG_STATE_HOME");
    const QString refused = dir.filePath(QStringLiteral("shot%1.bmp").arg(held));
    QFile log(file("ov/ov.log"));
    EXPECT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("capture queue full: " + QFile::encodeName(refused) + " not saved"));
    feed(frame);
    EXPECT_EQ(saved.count(), held);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("shot%1.bmp").arg(held - 1))));
    EXPECT_FALSE(QFile::exists(refused));
    ovReleaseImage(frame);
}

// At 30 frames a second, lines per frame would rotate the line that explains a failure out of
// the log within minutes: they are written only under the debug switch.
TEST_F(OvInterfaceFrames, FramesLogOnlyUnderTheDebugSwitchFailuresAlways)
{
    const CamImage frame = solidFrame(16, 16, 0, 0, 0);
    const QString unsaved = file("no-such-folder/shot.bmp");
    qputenv("XDG_STATE_HOME", QFile::encodeName(dir.path()));
    for (const char *debug : {"", "0", "1"}) {
        SCOPED_TRACE(debug);
        qputenv("OV_LOG_DEBUG", debug);
        // The library keeps its log open: each round reads what it added.
        const qint64 before = QFileInfo(file("ov/ov.log")).size();
        ov->RequestCapture(unsaved, false, {}, false, 0);
        for (int i = 0; i < 10; ++i)
            feed(frame);
        QFile log(file("ov/ov.log"));
        EXPECT_TRUE(log.open(QIODevice::ReadOnly));
        log.seek(before);
        const QByteArray text = log.readAll();
        EXPECT_TRUE(text.contains("capture not saved: " + QFile::encodeName(unsaved)));
        EXPECT_EQ(text.count("VideoFrame"), qstrcmp(debug, "1") == 0 ? 10 : 0);
    }
    qunsetenv("OV_LOG_DEBUG");
    qunsetenv("XDG_STATE_HOME");
    ovReleaseImage(frame);
}

TEST_F(OvInterfaceFrames, OnlyTheFirstFrameCarriesTheModelId)
{
    const CamImage frame = solidFrame(16, 16, 0, 0, 0);
    feed(frame, 1);
    feed(frame, 2);
    feed(frame, 3);
    EXPECT_EQ(host->modelIds(), (QStringList{QStringLiteral("1234"), QString(), QString()}));
    ovReleaseImage(frame);
}

TEST_F(OvInterfaceFrames, FirstFrameFocusesTwoSecondsLater)
{
    TearDown();
    open("10a4:1"); // a camera that focuses
    const std::string main = std::to_string(ov->GetMainDevice());
    const CamImage frame = solidFrame(16, 16, 0, 0, 0);
    feed(frame, 1);
    settle(1500);
    EXPECT_FALSE(logHas("ovSetCameraControl(" + main + ", 7, 0, 1)"));
    EXPECT_TRUE(waitUntil([&] { return logHas("ovSetCameraControl(" + main + ", 7, 0, 1)"); }, 30000)) << callLog();
    ovReleaseImage(frame);
}

TEST(AutoScanCounter, CapturesOnTheThirdStillFrameAfterMotion)
{
    const struct {
        std::vector<int> diffs;
        std::vector<bool> due;
    } cases[] = {
        {{25, 5, 5, 5}, {false, false, false, true}},
        {{25, 5, 15, 5, 5, 5}, {false, false, false, false, false, true}},
        {{25, 5, -1, 5, 5}, {false, false, false, false, true}},
        {{25, -1, -1, 5, 5, 5, 5}, {false, false, false, false, false, true, false}},
        {{5, 5, 5, 5}, {false, false, false, false}},
        {{25, 5, 5, 5, 5, 5, 5}, {false, false, false, true, false, false, false}},
        {{19, 5, 5, 5}, {false, false, false, false}},
        {{20, 9, 9, 9}, {false, false, false, true}},
    };
    for (const auto &c : cases) {
        AutoScanCounter counter;
        std::vector<bool> due;
        for (int d : c.diffs)
            due.push_back(counter.Feed(d));
        EXPECT_EQ(due, c.due) << testing::PrintToString(c.diffs);
    }
}

TEST_F(OvInterfaceFrames, AutoScanSavesATurnedPageOnce)
{
    const CamImage black = solidFrame(32, 32, 0, 0, 0);
    const CamImage white = solidFrame(32, 32, 255, 255, 255);
    QSignalSpy saved(ov.get(), &OvInterface::ScanFinished);
    ov->SetAutoScan(true);
    for (CamImage f : {black, white, white, white, white, white})
        feed(f);
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(fileCount(), 1);
    ovReleaseImage(black);
    ovReleaseImage(white);
}

TEST_F(OvInterfaceFrames, ASnapshotIsRecognisedWhileFramesGoOn)
{
    QSignalSpy saved(ov.get(), &OvInterface::ScanFinished);
    std::atomic<int> finished{0};
    QObject::connect(ov.get(), &OvInterface::OnSaveOcrFished, ov.get(), [&](int) { ++finished; }, Qt::DirectConnection);
    const CamImage frame = solidFrame(64, 32, 255, 255, 255);
    ov->RequestCapture(file("snap.bmp"), false, {}, false, 0);
    feed(frame);
    ASSERT_EQ(saved.count(), 1);
    ov->RecognizeFile(file("out.txt"), file("snap.bmp"), false, {});
    // The recognition runs on its own thread: frames keep coming and serve the next snapshot.
    ov->RequestCapture(file("snap2.bmp"), false, {}, false, 0);
    feed(frame);
    EXPECT_EQ(saved.count(), 2);
    EXPECT_TRUE(waitUntil([&] { return finished.load() == 1; }));
    EXPECT_FALSE(ov->IsOcrRunning());
    ovReleaseImage(frame);
}

TEST_F(OvInterfaceFrames, ARequestRefusedWhileARecognitionRunsLeavesTheRunsFile)
{
    const CamImage frame = solidFrame(64, 32, 255, 255, 255);
    ASSERT_EQ(ovSaveImage(frame, QFile::encodeName(file("page.bmp")).constData(), 0), 0);
    std::atomic<int> finished{0};
    QObject::connect(ov.get(), &OvInterface::OnSaveOcrFished, ov.get(), [&](int) { ++finished; }, Qt::DirectConnection);
    ov->RecognizeFile(file("first.txt"), file("page.bmp"), false, {});
    // Asked again while that run is on: for a picture that exists and for one that does not.
    ov->RecognizeFile(file("second.txt"), file("page.bmp"), false, {});
    ov->RecognizeFile(file("third.txt"), file("no-such.png"), false, {});
    ASSERT_TRUE(ov->IsOcrRunning()) << "the first run ended before the other requests";
    EXPECT_EQ(ov->GetOcrOutputPath().toStdString(), file("first.txt").toStdString());
    ASSERT_TRUE(waitUntil([&] { return finished.load() == 1; }));
    EXPECT_FALSE(ov->IsOcrRunning());
    EXPECT_EQ(ov->GetOcrOutputPath().toStdString(), file("first.txt").toStdString());
    // The refused requests reported nothing of their own: only the run that started ended.
    EXPECT_EQ(finished.load(), 1);
    ovReleaseImage(frame);
}

TEST_F(OvInterfaceFrames, ARecognitionNeedsAPicture)
{
    std::atomic<int> finished{-2};
    QObject::connect(ov.get(), &OvInterface::OnSaveOcrFished, ov.get(), [&](int r) { finished = r; },
                     Qt::DirectConnection);
    // No picture named: the run ends as a failure, and the next frame (processed on this
    // thread) starts none.
    ov->RecognizeFile(file("out.txt"), QString(), false, {});
    ASSERT_TRUE(waitUntil([&] { return finished.load() == -1; }));
    EXPECT_FALSE(ov->IsOcrRunning());
    finished = -2;
    const CamImage frame = solidFrame(64, 32, 255, 255, 255);
    feed(frame);
    EXPECT_FALSE(ov->IsOcrRunning());
    EXPECT_EQ(finished.load(), -2);
    ovReleaseImage(frame);
}

// The library kept busy by a recognition of the test's own, held at its first report until the
// test opens the gate: a run asked for meanwhile is refused by the library, so it has ended
// before its document is named.
struct HeldRecognition {
    std::mutex mutex;
    std::condition_variable cv;
    bool reported = false, open = false, ended = false;
    static void Report(int type, int, void *user)
    {
        auto *self = static_cast<HeldRecognition *>(user);
        std::unique_lock lock(self->mutex);
        if (type == 1) {
            self->ended = true;
        } else if (!self->reported) {
            self->reported = true;
            self->cv.notify_all();
            self->cv.wait_for(lock, Scaled(std::chrono::seconds(60)), [self] { return self->open; });
        }
        self->cv.notify_all();
    }
    bool WaitFor(bool HeldRecognition::*flag)
    {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, Scaled(std::chrono::seconds(120)), [&] { return this->*flag; });
    }
    void Open()
    {
        std::lock_guard lock(mutex);
        open = true;
        cv.notify_all();
    }
};

// A picture is read while its document is being named: nothing is told before the name, the
// end is told once after it (also for a run that ended first), and a run not named ends unheard
// and frees the recognizer.
TEST_F(OvInterfaceFrames, ARecognitionStartedAheadIsToldOnlyOnceNamed)
{
    const CamImage frame = solidFrame(64, 32, 255, 255, 255);
    ASSERT_EQ(ovSaveImage(frame, QFile::encodeName(file("page.bmp")).constData(), 0), 0);
    std::atomic<int> finished{0}, percents{0}, last{-2};
    QObject::connect(ov.get(), &OvInterface::OnSaveOcrFished, ov.get(), [&](int r) { last = r, ++finished; },
                     Qt::DirectConnection);
    QObject::connect(ov.get(), &OvInterface::SetOcrValueTimer, ov.get(), [&](int, int) { ++percents; },
                     Qt::DirectConnection);
    struct Case {
        const char *what;
        bool endedFirst; // the library busy: the run has ended (refused) before the name comes
        bool named;
        int told; // the end reported, -2: none
    };
    const Case cases[] = {
        {"ended first, then named", true, true, -1},
        {"ended first, then dropped", true, false, -2},
        {"named while it may still run", false, true, 0},
        {"dropped while it may still run", false, false, -2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        finished = 0, percents = 0, last = -2;
        HeldRecognition held;
        if (c.endedFirst) {
            ASSERT_EQ(ovrDiscernOcr(1, frame, nullptr, &HeldRecognition::Report, &held), 0);
            ASSERT_TRUE(held.WaitFor(&HeldRecognition::reported));
        }
        ov->RecognizeAhead(file("page.bmp"), false, {});
        if (c.endedFirst) {
            held.Open();
            ASSERT_TRUE(held.WaitFor(&HeldRecognition::ended));
            // Ended already, and held: the teacher is still typing the name.
            EXPECT_TRUE(ov->IsOcrRunning());
            EXPECT_EQ(finished.load(), 0);
        }
        if (c.named)
            ov->NameRecognition(file("out.txt"));
        else
            ov->DropRecognition();
        ASSERT_TRUE(waitUntil([&] { return !ov->IsOcrRunning(); }));
        EXPECT_EQ(finished.load(), c.told == -2 ? 0 : 1);
        EXPECT_EQ(last.load(), c.told);
        if (!c.named)
            EXPECT_EQ(percents.load(), 0);
        else
            EXPECT_EQ(ov->GetOcrOutputPath().toStdString(), file("out.txt").toStdString());
    }
    // The recognizer is free again: a named run after them is told once.
    finished = 0;
    ov->RecognizeFile(file("next.txt"), file("page.bmp"), false, {});
    ASSERT_TRUE(waitUntil([&] { return finished.load() == 1; }));
    EXPECT_EQ(last.load(), 0);
    ovReleaseImage(frame);
}

TEST_F(OvInterfaceFrames, CaptureShapes)
{
    const CamImage frame = solidFrame(64, 40, 50, 60, 70);
    const struct {
        bool crop;
        QRect rect;
        int angle;
        QSize saved;
    } cases[] = {
        {true, QRect(4, 4, 16, 16), 0, QSize(16, 16)},
        {true, QRect(4, 4, 15, 40), 0, QSize(64, 40)},
        {false, QRect(4, 4, 16, 16), 0, QSize(64, 40)},
        {false, {}, 90, QSize(40, 64)},
        {true, QRect(4, 4, 30, 20), -90, QSize(20, 30)},
        {true, QRect(500, 500, 30, 20), 0, QSize(64, 40)}, // outside the frame: the whole frame
    };
    int i = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(i);
        const QString path = file(qPrintable(QStringLiteral("cap%1.bmp").arg(i++)));
        ov->RequestCapture(path, c.crop, c.rect, false, c.angle);
        feed(frame);
        EXPECT_EQ(savedSize(path), c.saved);
    }
    ovReleaseImage(frame);
}

TEST_F(OvInterfaceFrames, EnlargedStillOnlyAtSizeZeroAndNotForPortraitModels)
{
    const CamImage frame = solidFrame(64, 40, 50, 60, 70);
    const struct {
        const char *cameras;
        int sizeIndex;
        QSize saved;
    } cases[] = {
        {"1234:2", 0, QSize(100, 80)},
        {"1234:2", 1, QSize(64, 40)},
        {"10a4:1", 0, QSize(64, 40)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cameras);
        TearDown();
        open(c.cameras);
        ASSERT_EQ(ovTestSetResizeResolution(ov->GetMainDevice(), 100, 80), 0);
        ov->SetSizeIndex(c.sizeIndex);
        ov->RequestCapture(file("still.bmp"), false, {}, false, 0);
        feed(frame);
        EXPECT_EQ(savedSize(file("still.bmp")), c.saved);
        QFile::remove(file("still.bmp"));
    }
    ovReleaseImage(frame);
}

TEST_F(OvInterfaceFrames, FailedOrNamelessSavesEmitNothing)
{
    QSignalSpy saved(ov.get(), &OvInterface::ScanFinished);
    const CamImage frame = solidFrame(16, 16, 0, 0, 0);
    for (const QString &path : {file("missing/x.bmp"), QString(), file("x.unknown")}) {
        ov->RequestCapture(path, false, {}, false, 0);
        feed(frame);
    }
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(fileCount(), 0);
    ovReleaseImage(frame);
}

TEST_F(OvInterfaceFrames, CaptureToFileFromTheRunningPreview)
{
    QSignalSpy saved(ov.get(), &OvInterface::ScanTempFinished);
    HeldCamera camera(*ov);
    ASSERT_TRUE(camera.Start(2));
    EXPECT_EQ(camera.Capture(file("sync.bmp"), true, QRect(0, 0, 32, 32), 7), CaptureOutcome::Saved);
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.at(0).at(0).toInt(), 7);
    EXPECT_EQ(savedSize(file("sync.bmp")), QSize(32, 32));
}

TEST_F(OvInterfaceFrames, CaptureToFileOnAFullDiskSaysSoAndLeavesNoFile)
{
    QSignalSpy saved(ov.get(), &OvInterface::ScanTempFinished);
    HeldCamera camera(*ov);
    ASSERT_TRUE(camera.Start(3));
    CaptureOutcome outcome = CaptureOutcome::Saved;
    {
        FullDisk disk;
        ASSERT_TRUE(disk.active());
        outcome = camera.Capture(file("full.bmp"), false, {}, 3);
    }
    EXPECT_EQ(outcome, CaptureOutcome::DiskFull) << "a picture the full disk did not take passed for saved or another failure";
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(fileCount(), 0) << "an empty or cut-off picture is left";
    EXPECT_EQ(camera.Capture(file("room.bmp"), false, {}, 3), CaptureOutcome::Saved);
}

TEST_F(OvInterfaceFrames, CaptureToFileWithoutFramesGivesUp)
{
    QSignalSpy saved(ov.get(), &OvInterface::ScanTempFinished);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ov->CaptureToFile(file("never.bmp"), false, {}, false, 0, 1), CaptureOutcome::NoPicture);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(2900));
    EXPECT_LT(waited, std::chrono::seconds(10));
    EXPECT_EQ(saved.count(), 0);
    // The withdrawn request takes no later frame.
    const CamImage frame = solidFrame(16, 16, 0, 0, 0);
    feed(frame);
    EXPECT_FALSE(QFile::exists(file("never.bmp")));
    ovReleaseImage(frame);
}

// A command's own capture (text recognition's picture) is served by the next frame as a
// snapshot is, and told once under its tag whatever becomes of it; the snapshots' signals,
// which show the snapshot tip or its failure, stay quiet.
TEST_F(OvInterfaceFrames, ACommandsOwnCaptureIsToldOnceUnderItsTag)
{
    const CamImage frame = solidFrame(16, 16, 0, 0, 0);
    QSignalSpy done(ov.get(), &OvInterface::CaptureDone);
    QSignalSpy snapshots(ov.get(), &OvInterface::ScanFinished);
    QSignalSpy failed(ov.get(), &OvInterface::ScanFailed);
    QSignalSpy refused(ov.get(), &OvInterface::CaptureRefused);
    const struct {
        const char *what;
        int tag;
        std::function<void()> then;
        CaptureOutcome outcome;
    } cases[] = {
        {"served by the next frame", 7, [&] { feed(frame); }, CaptureOutcome::Saved},
        {"on a full disk", 8,
         [&] {
             FullDisk disk;
             ASSERT_TRUE(disk.active());
             feed(frame);
         },
         CaptureOutcome::DiskFull},
        {"the picture went first", 9, [&] { ov->DropWaitingCaptures(); }, CaptureOutcome::NoPicture},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        done.clear();
        const QString path = file("own.bmp");
        ov->RequestCaptureFor(c.tag, path, false, {}, false, 0);
        EXPECT_EQ(done.count(), 0) << "told before a frame came";
        c.then();
        feed(frame); // a later frame serves it no more
        ASSERT_EQ(done.count(), 1);
        EXPECT_EQ(done.at(0).at(0).toInt(), c.tag);
        EXPECT_EQ(CaptureOutcome(done.at(0).at(1).toInt()), c.outcome);
        EXPECT_EQ(QFile::exists(path), c.outcome == CaptureOutcome::Saved);
        QFile::remove(path);
        EXPECT_EQ(fileCount(), 0) << "a cut picture is left";
    }
    EXPECT_EQ(snapshots.count() + failed.count() + refused.count(), 0);
    ovReleaseImage(frame);
}

TEST_F(OvInterfaceFrames, CornersEveryFrameWhileDetectionIsOn)
{
    const CamImage wide = solidFrame(64, 40, 90, 90, 90);
    const CamImage small = solidFrame(30, 20, 90, 90, 90);
    auto expectedCorners = [](CamImage img) {
        int p[8] = {};
        ovDeskewImage(img, 0, p, nullptr);
        return std::array<QPoint, 4>{QPoint(p[0], p[1]), QPoint(p[2], p[3]), QPoint(p[4], p[5]), QPoint(p[6], p[7])};
    };
    feed(wide);
    EXPECT_EQ(ov->GetDocumentCorners(), (std::array<QPoint, 4>{}));
    ov->SetCornerDetection(true);
    feed(wide);
    EXPECT_EQ(ov->GetDocumentCorners(), expectedCorners(wide));
    feed(small);
    EXPECT_EQ(ov->GetDocumentCorners(), expectedCorners(small));
    ovReleaseImage(wide);
    ovReleaseImage(small);
}

// Recognition reports, written by whichever thread emits them. The connections share
// ownership, so a report that comes late never finds the record gone.
struct OcrReports {
    std::mutex mutex;
    std::vector<std::pair<int, int>> progress;
    std::vector<int> finished;

    static std::shared_ptr<OcrReports> attach(OvInterface *ov)
    {
        auto r = std::make_shared<OcrReports>();
        QObject::connect(
            ov, &OvInterface::SetOcrValueTimer, ov,
            [r](int flag, int value) {
                std::lock_guard lock(r->mutex);
                r->progress.emplace_back(flag, value);
            },
            Qt::DirectConnection);
        QObject::connect(
            ov, &OvInterface::OnSaveOcrFished, ov,
            [r](int ret) {
                std::lock_guard lock(r->mutex);
                r->finished.push_back(ret);
            },
            Qt::DirectConnection);
        return r;
    }
    std::vector<std::pair<int, int>> progressNow()
    {
        std::lock_guard lock(mutex);
        return progress;
    }
    std::vector<int> finishedNow()
    {
        std::lock_guard lock(mutex);
        return finished;
    }
};

TEST_F(OvInterfaceFrames, RecognizerForTheHostsLanguagesLoadsWhenAskedFor)
{
    // Attached in SetUp with English chosen: nothing loads until the window asks (once its first
    // picture shows), so the start's cores go to that picture.
    int ready = 0;
    EXPECT_EQ(ovrTestRecognizerLoads(0, &ready), 0);
    ov->PrepareRecognizer();
    EXPECT_EQ(ovrTestRecognizerLoads(120000, &ready), 1);
    EXPECT_EQ(ready, 1);
    // The same choice again loads nothing more.
    ov->PrepareRecognizer();
    EXPECT_EQ(ovrTestRecognizerLoads(120000, &ready), 1);
}

TEST_F(OvInterfaceFrames, OcrProgressAndFileRequests)
{
    const auto reports = OcrReports::attach(ov.get());
    for (int v : {10, 10, 40, 40, 40, 90})
        ov->HandleOcrProgress(2, v);
    ov->HandleOcrProgress(5, 1);
    const auto progress = reports->progressNow();
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_EQ(progress.at(1), std::make_pair(2, 40));
    ov->HandleOcrProgress(1, -1);
    ASSERT_EQ(reports->finishedNow(), std::vector<int>{-1});

    // A file that cannot be loaded ends as a failure, and the next request may start.
    ov->RecognizeFile(file("out.txt"), file("no-such.png"), true, QRect(0, 0, 5, 5));
    ASSERT_TRUE(waitUntil([&] { return reports->finishedNow().size() == 2; }));
    EXPECT_EQ(reports->finishedNow().at(1), -1);
    EXPECT_FALSE(ov->IsOcrRunning());
    EXPECT_EQ(ov->GetOcrOutputPath(), file("out.txt"));
    EXPECT_EQ(ov->SaveOcrResult(), OcrSaveOutcome::NotWritten);
    EXPECT_FALSE(QFile::exists(file("out.txt")));
    // The run ends once: the recognition thread is stopped, so its every report is in.
    ov.reset();
    EXPECT_EQ(reports->finishedNow(), (std::vector<int>{-1, -1}));
}

} // namespace
