// Recording of the main and assistant cameras through OvInterface, with the
// demo cameras, a fake of the settings and a fake host that keeps what the user is told.
#include "FakeOvHost.h"
#include "FakeRecordContext.h"
#include "FullDisk.h"
#include "OvInterface.h"
#include "TestTime.h"
#include "VideoProbe.h"
#include "ovtest.h"

#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>

namespace {

class Recording : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test";
        static char *argv[] = {name, nullptr};
        s_app = std::make_unique<QGuiApplication>(argc, argv);
        // The notes of recordings being written (a failed one keeps its note) stay the test's.
        s_state = std::make_unique<QTemporaryDir>();
        setenv("XDG_STATE_HOME", QFile::encodeName(s_state->path()).constData(), 1);
        setenv("OV_DEMO_CAMERAS", "10a4:1,0585:2", 1);
        setenv("OV_AUDIO_DEVICES", "Mic A;Mic B", 1);
        ASSERT_EQ(ovInitDevs(nullptr, nullptr), 0);
        for (int i = 0; i < 2; ++i) {
            s_dev[i] = ovCreateDevice(1, i);
            ASSERT_EQ(ovStartPreview(s_dev[i], nullptr, nullptr, nullptr, nullptr, 2, 1, 0, 0, 0, 2), 0);
        }
    }
    static void TearDownTestSuite()
    {
        ovDeinitDevs();
        unsetenv("OV_DEMO_CAMERAS");
        unsetenv("OV_AUDIO_DEVICES");
        unsetenv("XDG_STATE_HOME");
        s_state.reset();
        s_app.reset();
    }
    void SetUp() override
    {
        ctx.main = s_dev[0];
        ctx.cameras = {{"10a4", s_dev[0]}, {"0585", s_dev[1]}};
        dev.SetRecordContext(&ctx);
        dev.AttachHost(&host);
        dev.AttachFrameSink(&host);
    }
    // What the user was told since the last look, and that only.
    std::vector<FakeOvHost::Notice> told()
    {
        return std::exchange(host.notices, {});
    }

    static std::unique_ptr<QGuiApplication> s_app;
    static std::unique_ptr<QTemporaryDir> s_state;
    static CamDevice s_dev[2];
    QTemporaryDir dir;
    FakeRecordContext ctx;
    FakeOvHost host{dir.path()};
    OvInterface dev;
};
std::unique_ptr<QGuiApplication> Recording::s_app;
std::unique_ptr<QTemporaryDir> Recording::s_state;
CamDevice Recording::s_dev[2];

using Clock = std::chrono::steady_clock;

TEST_F(Recording, EachContainerPlaysForItsWallTimeAndTheSavedMessageNamesTheFile)
{
    const struct {
        const char *name, *codec;
    } cases[] = {{"a.mp4", "h264"}, {"a.wmv", "wmv2"}, {"a.flv", "h264"}, {"a.avi", "mpeg4"}};
    for (const auto &c : cases) {
        const QString path = dir.filePath(c.name);
        const auto t0 = Clock::now();
        ASSERT_TRUE(dev.StartRecord(path)) << c.name;
        const auto started = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const double slept = std::chrono::duration<double>(Clock::now() - started).count();
        ASSERT_TRUE(dev.StopRecord());
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        const auto notices = told();
        ASSERT_EQ(notices.size(), 1u) << c.name;
        EXPECT_EQ(notices[0].kind, FakeOvHost::Notice::Saved);
        EXPECT_EQ(notices[0].path, path);
        const VideoFacts f = probeVideo(path.toStdString());
        EXPECT_EQ(f.videoCodec, c.codec) << c.name;
        EXPECT_EQ(f.width, 640);
        EXPECT_EQ(f.height, 480);
        EXPECT_NEAR(f.fps, 15, 0.01);
        // The file spans the recording: all of the time between start and stop (less a
        // picture), nothing beyond the calls themselves but the last picture's own time
        // (opening and finishing the encoders takes long on a busy machine, so the span
        // does not count them), however many pictures the load dropped.
        EXPECT_GE(f.duration, slept - 1.0 / 15 - 0.02) << c.name;
        EXPECT_LE(f.duration, wall + 1.0 / 15 + 0.02) << c.name;
        EXPECT_TRUE(f.audioCodec.empty());
        // Pictures dropped under load keep their time; most are there all the same.
        std::vector<VideoPicture> pics;
        ASSERT_TRUE(decodePictures(path.toStdString(), pics)) << c.name;
        EXPECT_GE(double(pics.size()), slept * 15 / 3) << c.name;
    }
}

TEST_F(Recording, SizeRateAudioAndTheAssistantFollowTheRules)
{
    struct Case {
        const char *what;
        bool assistant;
        QSize size;
        int mainRate;
        int audio;
        int expectW, expectH;
        double expectFps;
        bool expectAudio;
        int angle = 0; // the live view's turn
    } cases[] = {
        {"large camera", false, {2592, 1944}, 30, -1, 1440, 1080, 10, false},
        {"720p at its rate", false, {1280, 720}, 25, 1, 1280, 720, 25, true},
        {"audio 3 of 2", false, {640, 480}, 15, 3, 640, 480, 15, false},
        {"assistant at the main rate", true, {640, 480}, 12, -1, 640, 480, 12, false},
        {"large assistant", true, {1920, 1200}, 12, -1, 1728, 1080, 12, false},
        // A portrait 1080p camera gives 1080 lines at its own rate; turned it records 1080 high.
        {"turned 1080p at its rate", false, {1920, 1080}, 30, -1, 606, 1080, 30, false, 90},
        {"turned large camera", false, {2592, 1944}, 30, -1, 810, 1080, 10, false, -90},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QString(c.what) + ".mp4");
        ctx.mainRate = c.mainRate;
        ctx.audio = c.audio;
        ctx.viewAngle = c.angle;
        (c.assistant ? ctx.assistSize : ctx.mainSize) = c.size;
        ASSERT_TRUE(c.assistant ? dev.StartAssistRecord(path) : dev.StartRecord(path));
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        ASSERT_TRUE(c.assistant ? dev.StopAssistRecord() : dev.StopRecord());
        const VideoFacts f = probeVideo(path.toStdString());
        EXPECT_EQ(f.width, c.expectW);
        EXPECT_EQ(f.height, c.expectH);
        EXPECT_NEAR(f.fps, c.expectFps, 0.01);
        EXPECT_EQ(!f.audioCodec.empty(), c.expectAudio);
    }
    ctx.assistModel = "ffff";
    EXPECT_FALSE(dev.StartAssistRecord(dir.filePath("none.mp4")));
    EXPECT_FALSE(QFile::exists(dir.filePath("none.mp4")));
    EXPECT_EQ(dev.GetAudioDevCount(), 2);
    EXPECT_EQ(dev.GetAudioDevName(1), "Mic B");
    EXPECT_EQ(dev.GetAudioDevName(2), QString());
}

// A 4:3 camera (pictures of 640 x 480 announced as 2592 x 1944) films four coloured
// quarters with a black square in the middle, shown by the live view at each quarter turn.
TEST_F(Recording, TheRecordingKeepsThePicturesProportionsAndTheLiveViewsTurn)
{
    enum Quarter { Blue, Green, Red, White };
    QImage page(640, 480, QImage::Format_RGB888);
    const QColor colours[] = {Qt::blue, Qt::green, Qt::red, Qt::white};
    {
        QPainter p(&page);
        for (int q = 0; q < 4; ++q)
            p.fillRect(q % 2 * 320, q / 2 * 240, 320, 240, colours[q]);
        p.fillRect(260, 180, 120, 120, Qt::black);
    }
    const QString picture = dir.filePath("quarters.png");
    ASSERT_TRUE(page.save(picture));
    ASSERT_EQ(ovTestSetDemoPicture(QFile::encodeName(picture).constData()), 0);
    struct Case {
        int angle;
        int width, height;
        Quarter corners[4]; // top left, top right, bottom left, bottom right
    } cases[] = {
        {0, 1440, 1080, {Blue, Green, Red, White}},
        {90, 810, 1080, {Red, Blue, White, Green}},
        {-90, 810, 1080, {Green, White, Blue, Red}},
        {180, 1440, 1080, {White, Red, Green, Blue}},
    };
    // An earlier device interface's end closed the library's cameras: this test opens its own
    // (the device interface has initialised the library again).
    static std::atomic<int> frames{0};
    const CamDevice camera = ovCreateDevice(1, 0);
    ASSERT_NE(camera, 0u);
    ASSERT_EQ(ovStartPreview(camera, [](CamDevice, CamImage, int) { ++frames; }, nullptr, nullptr, nullptr, 2, 1, 0,
                             0, 0, 2),
              0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.load() > 2; }, ScaledMs(30000))) << "the camera sends no pictures";
    ctx.main = camera;
    ctx.mainSize = {2592, 1944};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "turned " << c.angle);
        ctx.viewAngle = c.angle;
        const QString path = dir.filePath(QStringLiteral("turned%1.mp4").arg(c.angle + 360));
        ASSERT_TRUE(dev.StartRecord(path));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(path).size() > 4096; }, ScaledMs(30000)));
        ASSERT_TRUE(dev.StopRecord());
        const VideoFacts f = probeVideo(path.toStdString());
        EXPECT_EQ(f.width, c.width);
        EXPECT_EQ(f.height, c.height);
        std::vector<VideoPicture> pics;
        ASSERT_TRUE(decodePictures(path.toStdString(), pics));
        const VideoPicture &last = pics.back();
        const int mx = last.width / 8, my = last.height / 8;
        const QPoint corners[] = {{mx, my}, {last.width - 1 - mx, my}, {mx, last.height - 1 - my},
                                  {last.width - 1 - mx, last.height - 1 - my}};
        for (int i = 0; i < 4; ++i) {
            const uint8_t *px = last.at(corners[i].x(), corners[i].y());
            const QColor want = colours[c.corners[i]];
            EXPECT_NEAR(px[0], want.blue(), 60) << "corner " << i;
            EXPECT_NEAR(px[1], want.green(), 60) << "corner " << i;
            EXPECT_NEAR(px[2], want.red(), 60) << "corner " << i;
        }
        // The black square's extent through the middle, across and down: a square stays one.
        const auto dark = [&](int x, int y) {
            const uint8_t *px = last.at(x, y);
            return px[0] + px[1] + px[2] < 120;
        };
        int across = 0, down = 0;
        for (int x = 0; x < last.width; ++x)
            across += dark(x, last.height / 2);
        for (int y = 0; y < last.height; ++y)
            down += dark(last.width / 2, y);
        ASSERT_GT(down, 0);
        EXPECT_NEAR(double(across) / down, 1.0, 0.05) << across << " x " << down;
    }
    ovTestSetDemoPicture(nullptr);
    ovStopPreview(camera);
    ovReleaseDevice(camera);
}

TEST_F(Recording, ALongPathIsRefusedNeverCut)
{
    // 260 UTF-8 bytes: one more than the field holds.
    const QString folder = dir.path() + "/";
    const QString path = folder + QString(260 - folder.toUtf8().size() - 4, 'x') + ".mp4";
    ASSERT_EQ(path.toUtf8().size(), 260);
    EXPECT_FALSE(dev.StartRecord(path));
    const auto notices = told();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, FakeOvHost::Notice::CannotStart);
    EXPECT_EQ(notices[0].path, path) << "the place, whole";
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << "a file under a shortened name";
    EXPECT_FALSE(dev.StartAssistRecord(path));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    // The same handle serves the next attempt.
    const QString ok = dir.filePath("ok.mp4");
    EXPECT_TRUE(dev.StartRecord(ok));
    EXPECT_TRUE(dev.StopRecord());
    EXPECT_TRUE(probeVideo(ok.toStdString()).ok);
}

// A recording whose file cannot take its name once the recording begins (a folder has that
// name): the main and the assistant recording each say so, naming the file, and leave nothing
// beside it; the folder stays, and the next recording starts.
TEST_F(Recording, ARecordingThatCannotTakeItsNameSaysSoAndLeavesNothing)
{
    const QString taken = dir.filePath("taken.mp4");
    ASSERT_TRUE(QDir().mkdir(taken));
    const auto entries = [&] {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    const QStringList before = entries();
    for (const bool assist : {false, true}) {
        SCOPED_TRACE(assist ? "assistant" : "main");
        EXPECT_FALSE(assist ? dev.StartAssistRecord(taken) : dev.StartRecord(taken));
        const auto notices = told();
        ASSERT_EQ(notices.size(), 1u) << "the failed start was not told";
        EXPECT_EQ(notices[0].kind, FakeOvHost::Notice::CannotStart);
        EXPECT_EQ(notices[0].path, taken);
        EXPECT_EQ(notices[0].cause, RecordStartCause::CannotWrite);
        EXPECT_EQ(entries(), before) << "a file was left beside the name";
    }
    EXPECT_TRUE(QFileInfo(taken).isDir());
    const QString ok = dir.filePath("ok.mp4");
    EXPECT_TRUE(dev.StartRecord(ok));
    EXPECT_TRUE(dev.StopRecord());
    EXPECT_TRUE(probeVideo(ok.toStdString()).ok);
}

TEST_F(Recording, AFailedStopShowsNoSavedMessageAndKeepsTheRecordingForARetry)
{
    const QString path = dir.filePath("retry.mp4");
    ASSERT_TRUE(dev.StartRecord(path));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(ovTestForceResult("ovVideoCapStop", -1), 0);
    EXPECT_FALSE(dev.StopRecord());
    EXPECT_TRUE(told().empty()) << "a recording not finished was said to be saved";
    ovTestForceResult(nullptr, 0);
    EXPECT_TRUE(dev.StopRecord());
    const auto notices = told();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, FakeOvHost::Notice::Saved);
    EXPECT_TRUE(probeVideo(path.toStdString()).ok);
}

// A full disk once some of the recording is on disk, gone before anything else is written.
TEST_F(Recording, AFullDiskEndsTheRecordingSaysSoAndKeepsWhatWasRecorded)
{
    const QString path = dir.filePath("full.mp4");
    QSignalSpy ended(&dev, &OvInterface::RecordEnded);
    ASSERT_TRUE(dev.StartRecord(path));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(path).size() > 4096; }, ScaledMs(30000)));
    bool over = false;
    {
        FullDisk disk(rlim_t(QFileInfo(path).size() + 512));
        ASSERT_TRUE(disk.active());
        over = QTest::qWaitFor([&] { return ended.count() > 0; }, ScaledMs(60000));
    }
    ASSERT_TRUE(over) << "a recording on a full disk went on";
    const auto notices = told();
    ASSERT_EQ(notices.size(), 1u) << "one message, and no saved message after it";
    EXPECT_EQ(notices[0].kind, FakeOvHost::Notice::Stopped);
    EXPECT_EQ(notices[0].failure, 1) << "a full disk is said as such";
    EXPECT_EQ(notices[0].path, path);
    EXPECT_GT(probeFrames(path.toStdString()).frames, 0) << "what was recorded before the disk filled up was lost";
    // The next recording starts afresh.
    ASSERT_TRUE(dev.StartRecord(dir.filePath("next.mp4")));
    EXPECT_TRUE(dev.StopRecord());
}

// The recording's folder is deleted while it records (or the file moved away): the stop says the
// recording was lost and why, never that it was saved.
TEST_F(Recording, AStopWhoseFileIsGoneSaysTheRecordingWasLost)
{
    const struct {
        const char *what;
        bool folderGone, assistant;
    } cases[] = {{"folder deleted", true, false}, {"file moved", false, false}, {"assistant's folder deleted", true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const bool folderGone = c.folderGone;
        const QString folder = dir.filePath(QString::fromLatin1(c.what).replace(' ', '-'));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath("lesson.mp4");
        ASSERT_TRUE(c.assistant ? dev.StartAssistRecord(path) : dev.StartRecord(path));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(path).size() > 4096; }, ScaledMs(30000)));
        if (folderGone)
            ASSERT_TRUE(QDir(folder).removeRecursively());
        else
            ASSERT_TRUE(QFile::rename(path, QDir(folder).filePath("elsewhere.mp4")));
        EXPECT_TRUE(c.assistant ? dev.StopAssistRecord() : dev.StopRecord()) << "the recording is over either way";
        const auto notices = told();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].kind, FakeOvHost::Notice::Stopped) << "said to be saved, but there is no file";
        EXPECT_EQ(notices[0].failure, 3) << "lost, and why";
        EXPECT_EQ(notices[0].path, path);
        EXPECT_FALSE(QFile::exists(path));
    }
    // The next recording starts afresh.
    ASSERT_TRUE(dev.StartRecord(dir.filePath("next.mp4")));
    EXPECT_TRUE(dev.StopRecord());
    EXPECT_EQ(told().size(), 1u);
}

TEST(RecordingEnd, TheDestructorFinishesTheMainAndTheAssistantRecordings)
{
    setenv("OV_DEMO_CAMERAS", "10a4:1,0585:2", 1);
    ASSERT_EQ(ovInitDevs(nullptr, nullptr), 0);
    QTemporaryDir dir;
    FakeRecordContext ctx;
    for (int i = 0; i < 2; ++i) {
        const CamDevice d = ovCreateDevice(1, i);
        ASSERT_EQ(ovStartPreview(d, nullptr, nullptr, nullptr, nullptr, 2, 1, 0, 0, 0, 2), 0);
        ctx.cameras.push_back({i == 0 ? "10a4" : "0585", d});
    }
    ctx.main = ctx.cameras[0].second;
    {
        OvInterface dev;
        dev.SetRecordContext(&ctx);
        ASSERT_TRUE(dev.StartRecord(dir.filePath("main.mp4")));
        ASSERT_TRUE(dev.StartAssistRecord(dir.filePath("assist.mp4")));
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
    }
    ovDeinitDevs();
    unsetenv("OV_DEMO_CAMERAS");
    for (const char *name : {"main.mp4", "assist.mp4"}) {
        const VideoFacts f = probeVideo(dir.filePath(name).toStdString());
        EXPECT_TRUE(f.ok) << name;
        EXPECT_GT(f.duration, 0.5) << name;
    }
}

} // namespace
