// A loose USB cable during a lesson: the scripted V4L2 camera leaves and comes back ten times,
// each time as soon as the program has let go of it and then streams from it again, while the
// program records it, on a desktop with and without a compositor. One message says the camera
// left and its button closes it; the program then ends cleanly and the recording plays. Every
// process started is stopped by its pid.
#include "FakeV4l2Client.h"
#include "ProgramWalk.h"
#include "SanitizerReports.h"
#include "VideoProbe.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

QStringList NewWindows(qint64 pid, const QStringList &before, const QProcessEnvironment &env)
{
    QStringList out;
    for (const QString &id : WindowIds(pid, env))
        if (!before.contains(id))
            out << id;
    return out;
}

using FlappingCableE2E = ProgramWalk;

TEST_P(FlappingCableE2E, OneMessageThatClosesAndACleanEnd)
{
    const QString cameraDir = box->FilePath(QStringLiteral("camera"));
    env.insert(QStringLiteral("OV_AUDIO_DEVICES"), QString());
    QProcessEnvironment programEnv;
    ASSERT_NO_FATAL_FAILURE(ScriptedCameras(cameraDir, QStringLiteral("feed:08a2"), programEnv));
    // The preloaded camera comes before the sanitizer's runtime; the test's own options stay.
    const QString asan = programEnv.value(QStringLiteral("ASAN_OPTIONS"));
    programEnv.insert(QStringLiteral("ASAN_OPTIONS"),
                      (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("verify_asan_link_order=0"));
    const SanitizerReports reports(box->FilePath(QStringLiteral(".")));
    reports.Configure(programEnv);
    const fakev4l2::Client camera(cameraDir.toStdString());

    ASSERT_NO_FATAL_FAILURE(Launch(programEnv)) << camera.log();
    const QString path = box->FilePath(QStringLiteral("lesson.mp4"));
    ASSERT_TRUE(StartMenuRecording(pid, Wheel(), path, env)) << "the recording did not start";
    ASSERT_TRUE(Poll([&] { return probeFrames(path.toStdString()).frames >= 10; }, 60s));
    const QStringList before = WindowIds(pid, env);

    // A loaded machine answers the camera's control channel late.
    const auto command = [&](const std::string &line) { return camera.send(line, 30000).rfind("ok", 0) == 0; };
    // The cable comes back once the program has let go of the gone camera (it holds no
    // descriptor on it), and goes again once the program streams from it anew.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(command("unplug 0")) << i << camera.log();
        ASSERT_TRUE(Poll([&] { return camera.stat(0, "handles") == 0; }, 30s))
            << i << " the program holds on to the gone camera\n" << camera.log();
        ASSERT_TRUE(command("plug 0")) << i << camera.log();
        ASSERT_TRUE(Poll([&] { return camera.stat(0, "streaming") == 1; }, 30s))
            << i << " the program did not stream again\n" << camera.log();
    }
    ASSERT_TRUE(Poll([&] { return camera.stat(0, "streaming") == 1 && camera.stat(0, "delivered") > 10; }, 60s))
        << camera.log();

    // One message, and it answers its button.
    ASSERT_TRUE(Poll([&] { return !NewWindows(pid, before, env).isEmpty(); }, 20s));
    const QStringList shown = NewWindows(pid, before, env);
    ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char(' ')).toStdString();
    const QRect message = AbsoluteGeometry(shown.first(), env);
    ASSERT_EQ(message.height(), 100) << "the program's one-line message";
    Click(message.topLeft() + QPoint(message.width() - 35, 75), env);
    EXPECT_TRUE(Poll([&] { return NewWindows(pid, before, env).isEmpty(); }, 10s)) << "the message did not close";

    ::kill(static_cast<pid_t>(pid), SIGTERM);
    ASSERT_TRUE(program->waitForFinished(ScaledMs(60000))) << "the program did not end";
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0);
    EXPECT_TRUE(reports.Text().isEmpty()) << reports.Text().toStdString();
    const VideoFacts facts = probeVideo(path.toStdString());
    EXPECT_TRUE(facts.ok);
    EXPECT_GT(facts.duration, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Desktops, FlappingCableE2E, OnBothDesktops(Program::Usb), WalkName);

} // namespace
