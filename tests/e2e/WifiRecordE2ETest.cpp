// Recordings from the Wi-Fi program's menu on a private screen, as a teacher makes them: a
// camera recording stopped from the menu (without a box), one ended by the confirmed exit, and a screen
// recording. Each file plays at the camera's (or the frame's) size for about the time it
// ran. Every process is stopped by its pid.
#include "ProgramWalk.h"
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

class WifiRecordWalk : public ProgramWalk
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramWalk::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartCamera({QStringLiteral("--res"), QStringLiteral("640x480@15")}));
        env.insert(QStringLiteral("OV_AUDIO_DEVICES"), QString());
        // No keyring here: a bus that is not there.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + box->FilePath(QStringLiteral("no-bus")));
    }
    void Start()
    {
        ASSERT_NO_FATAL_FAILURE(Launch());
        wheel = Wheel();
    }
    // Starts a camera recording into path from the menu; false when no save dialog came.
    bool StartCameraRecording(const QString &path)
    {
        const QStringList before = WindowIds(pid, env);
        if (!MenuEntryUntil(wheel, kVideoRecordRow, [&] { return NewWindowShown(pid, before, env); }, env))
            return false;
        return AnswerSaveDialog(pid, before, path, env) && Poll([&] { return QFileInfo::exists(path); }, 20s);
    }
    // A lesson of `seconds` by the clock since `ran`, of which the program, however busy the
    // machine, has written all but the last second.
    static bool Lesson(const QString &path, const QElapsedTimer &ran, int seconds)
    {
        return Poll([&] { return ran.elapsed() >= seconds * 1000 && probeFrames(path.toStdString()).last >= seconds - 1; },
                    60s);
    }
    void ExpectPlays(const QString &path, QSize size, double seconds)
    {
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(Settled(path));
        const VideoFacts f = probeVideo(path.toStdString());
        ASSERT_TRUE(f.ok);
        EXPECT_EQ(QSize(f.width, f.height), size);
        EXPECT_NEAR(f.duration, seconds, seconds * 0.2);
        // It begins with the camera's picture (the scene stands still but for its number).
        std::vector<VideoPicture> pictures;
        ASSERT_TRUE(decodePictures(path.toStdString(), pictures, 30));
        EXPECT_LT(meanDifference(pictures.front(), pictures.back()), 12)
            << "the recording does not begin with the camera's picture";
    }

    Window wheel;
};

TEST_P(WifiRecordWalk, CameraRecordingsStoppedFromTheMenuAndByTheExitAndAScreenRecording)
{
    ASSERT_NO_FATAL_FAILURE(Start());

    // Stopped from the menu.
    const QString first = box->FilePath(QStringLiteral("lesson-one.mp4"));
    ASSERT_TRUE(StartCameraRecording(first));
    QElapsedTimer ran;
    ran.start();
    ASSERT_TRUE(Lesson(first, ran, 6)) << "the first lesson was not written";
    // The entry stops it: the menu closes and nothing else shows (this program names no file).
    const QStringList recording = WindowIds(pid, env);
    ASSERT_TRUE(MenuEntryUntil(
        wheel, kVideoRecordRow, [&] { return !NewWindowShown(pid, recording, env); }, env));
    const double firstSeconds = ran.elapsed() / 1000.0;
    ExpectPlays(first, QSize(640, 480), firstSeconds);
    EXPECT_FALSE(NewWindowShown(pid, recording, env)) << "a box after the stop";

    // Ended by the confirmed exit.
    const QString second = box->FilePath(QStringLiteral("lesson-two.mp4"));
    ASSERT_TRUE(StartCameraRecording(second));
    ran.restart();
    ASSERT_TRUE(Lesson(second, ran, 5)) << "the second lesson was not written";
    QRect tip;
    for (int attempt = 0; attempt < 3 && tip.isEmpty(); ++attempt) {
        Click(wheel.second.topLeft() + QPoint(77, 77), env);
        Poll([&] { return !(tip = WindowOfSize(pid, kExitTip, env)).isEmpty(); }, 8s);
    }
    ASSERT_FALSE(tip.isEmpty()) << "no exit tip";
    Click(tip.topLeft() + kExitYes, env);
    const double secondSeconds = ran.elapsed() / 1000.0;
    ASSERT_TRUE(program->waitForFinished(ScaledMs(30000)));
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    ExpectPlays(second, QSize(640, 480), secondSeconds);

    // A screen recording: the menu shows the frame, its start button asks for the file.
    ASSERT_NO_FATAL_FAILURE(Start());
    QRect frame;
    ASSERT_TRUE(MenuEntryUntil(
        wheel, kScreenRecordRow, [&] { return !(frame = WindowOfSize(pid, QSize(800, 600), env)).isEmpty(); },
        env));
    const QStringList before = WindowIds(pid, env);
    bool asked = false;
    for (int attempt = 0; attempt < 3 && !asked; ++attempt) {
        Click(frame.center(), env);
        asked = Poll([&] { return NewWindowShown(pid, before, env); }, 10s);
    }
    ASSERT_TRUE(asked) << "no save dialog";
    const QString screen = box->FilePath(QStringLiteral("screen.mp4"));
    ASSERT_TRUE(AnswerSaveDialog(pid, before, screen, env)) << "the dialog took no keys";
    ASSERT_TRUE(Poll([&] { return QFileInfo::exists(screen); }, 20s));
    ran.restart();
    ASSERT_TRUE(Lesson(screen, ran, 3)) << "the screen recording was not written";
    const int shown = int(VisibleWindows(pid, env).size());
    // The entry stops it; a box names the file.
    ASSERT_TRUE(MenuEntryUntil(
        wheel, kScreenRecordRow, [&] { return int(VisibleWindows(pid, env).size()) > shown; }, env));
    ASSERT_TRUE(Settled(screen));
    const VideoFacts f = probeVideo(screen.toStdString());
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(QSize(f.width, f.height), QSize(800, 600));
    EXPECT_GE(f.duration, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Desktops, WifiRecordWalk, OnDesktop(Program::Wifi, true), WalkName);

} // namespace
