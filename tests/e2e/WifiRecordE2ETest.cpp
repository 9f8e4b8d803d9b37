// Recordings from the Wi-Fi program's menu on a private screen, as a teacher makes them: a
// camera recording stopped from the menu (without a box), one ended by the confirmed exit, and a screen
// recording. Each file plays at the camera's (or the frame's) size for about the time it
// ran. Every process is stopped by its pid.
#include "SimCamera.h"
#include "VideoProbe.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

// The wheel's menu rows of the Wi-Fi program.
constexpr int kScreenRecordRow = 1;
constexpr int kVideoRecordRow = 2;
// The exit tip (310 x 80 at scale 1) and its "yes" button's centre.
const QSize kExitTip(310, 80);
const QPoint kExitYes(125, 55);

QRect WindowOfSize(qint64 pid, QSize size, const QProcessEnvironment &env)
{
    return FindWindow(pid, [&](const QRect &g) { return g.size() == size; }, env).second;
}

// Waits until the file has stopped growing (the recorder has written its end).
bool Settled(const QString &path)
{
    qint64 last = -1;
    int still = 0;
    return Poll(
        [&] {
            const qint64 size = QFileInfo(path).size();
            still = size > 0 && size == last ? still + 1 : 0;
            last = size;
            return still >= 4;
        },
        20s);
}

class WifiRecordWalk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program = PrepareWifiProgram(box);
        ASSERT_FALSE(program.isEmpty());
        const quint16 port = StartSimCamera(procs, 0, {QStringLiteral("--res"), QStringLiteral("640x480@15")});
        ASSERT_NE(port, 0);
        env = box.Environment(0);
        env.insert(QStringLiteral("KAVIX_CAMERA"), QStringLiteral("127.0.0.1:%1").arg(port));
        env.insert(QStringLiteral("OV_AUDIO_DEVICES"), QString());
        // No keyring here: a bus that is not there.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + box.FilePath(QStringLiteral("no-bus")));
    }
    bool Start()
    {
        app = procs.start(program, {}, env);
        if (!app)
            return false;
        wheel = WaitForWheel(app->processId(), env, 60s);
        return !wheel.first.isEmpty();
    }
    // Starts a camera recording into path from the menu; false when no save dialog came.
    bool StartCameraRecording(const QString &path)
    {
        const QStringList before = WindowIds(app->processId(), env);
        if (!MenuEntryUntil(wheel, kVideoRecordRow, [&] { return NewWindowShown(app->processId(), before, env); }, env))
            return false;
        return AnswerSaveDialog(app->processId(), before, path, env) && Poll([&] { return QFileInfo::exists(path); }, 20s);
    }
    void ExpectPlays(const QString &path, QSize size, double seconds)
    {
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(Settled(path));
        const VideoFacts f = probeVideo(path.toStdString());
        ASSERT_TRUE(f.ok);
        EXPECT_EQ(QSize(f.width, f.height), size);
        EXPECT_NEAR(f.duration, seconds, seconds * 0.2);
    }

    ProgramSandbox box;
    Processes procs;
    QString program;
    QProcessEnvironment env;
    QProcess *app = nullptr;
    Window wheel;
};

TEST_F(WifiRecordWalk, CameraRecordingsStoppedFromTheMenuAndByTheExitAndAScreenRecording)
{
    ASSERT_TRUE(Start());

    // Stopped from the menu.
    const QString first = box.FilePath(QStringLiteral("lesson-one.mp4"));
    ASSERT_TRUE(StartCameraRecording(first));
    QElapsedTimer ran;
    ran.start();
    QThread::msleep(6000);
    // The entry stops it: the menu closes and nothing else shows (this program names no file).
    const QStringList recording = WindowIds(app->processId(), env);
    ASSERT_TRUE(MenuEntryUntil(
        wheel, kVideoRecordRow, [&] { return !NewWindowShown(app->processId(), recording, env); }, env));
    const double firstSeconds = ran.elapsed() / 1000.0;
    ExpectPlays(first, QSize(640, 480), firstSeconds);
    EXPECT_FALSE(NewWindowShown(app->processId(), recording, env)) << "a box after the stop";

    // Ended by the confirmed exit.
    const QString second = box.FilePath(QStringLiteral("lesson-two.mp4"));
    ASSERT_TRUE(StartCameraRecording(second));
    ran.restart();
    QThread::msleep(5000);
    QRect tip;
    for (int attempt = 0; attempt < 3 && tip.isEmpty(); ++attempt) {
        Click(wheel.second.topLeft() + QPoint(77, 77), env);
        Poll([&] { return !(tip = WindowOfSize(app->processId(), kExitTip, env)).isEmpty(); }, 8s);
    }
    ASSERT_FALSE(tip.isEmpty()) << "no exit tip";
    Click(tip.topLeft() + kExitYes, env);
    const double secondSeconds = ran.elapsed() / 1000.0;
    ASSERT_TRUE(app->waitForFinished(30000));
    EXPECT_EQ(app->exitStatus(), QProcess::NormalExit);
    ExpectPlays(second, QSize(640, 480), secondSeconds);

    // A screen recording: the menu shows the frame, its start button asks for the file.
    ASSERT_TRUE(Start());
    QRect frame;
    ASSERT_TRUE(MenuEntryUntil(
        wheel, kScreenRecordRow, [&] { return !(frame = WindowOfSize(app->processId(), QSize(800, 600), env)).isEmpty(); },
        env));
    const QStringList before = WindowIds(app->processId(), env);
    bool asked = false;
    for (int attempt = 0; attempt < 3 && !asked; ++attempt) {
        Click(frame.center(), env);
        asked = Poll([&] { return NewWindowShown(app->processId(), before, env); }, 10s);
    }
    ASSERT_TRUE(asked) << "no save dialog";
    const QString screen = box.FilePath(QStringLiteral("screen.mp4"));
    ASSERT_TRUE(AnswerSaveDialog(app->processId(), before, screen, env)) << "the dialog took no keys";
    ASSERT_TRUE(Poll([&] { return QFileInfo::exists(screen); }, 20s));
    QThread::msleep(3000);
    const int windows = int(VisibleWindows(app->processId(), env).size());
    // The entry stops it; a box names the file.
    ASSERT_TRUE(MenuEntryUntil(
        wheel, kScreenRecordRow, [&] { return int(VisibleWindows(app->processId(), env).size()) > windows; }, env));
    ASSERT_TRUE(Settled(screen));
    const VideoFacts f = probeVideo(screen.toStdString());
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(QSize(f.width, f.height), QSize(800, 600));
    EXPECT_GE(f.duration, 2.0);
}

} // namespace
