// A lesson recorded from the wheel's menu in the real program on a private screen, then the
// program killed with SIGKILL (a crash or a power cut) 10 s in: the file keeps the lesson up to
// about the last second. Every process the test starts is stopped by its pid.
#include "E2EHelpers.h"
#include "VideoProbe.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

TEST(CameraRecordKillE2E, AKilledProgramLeavesThePlayableLesson)
{
    UseCoreApplication();
    ProgramSandbox box;
    ASSERT_TRUE(box.BinaryFound());
    ASSERT_TRUE(box.DisplayReady());
    QProcessEnvironment env = box.Environment(1);
    env.insert(QStringLiteral("OV_AUDIO_DEVICES"), QString());

    Processes procs;
    QProcess *lumaro = box.Start(procs, env);
    ASSERT_NE(lumaro, nullptr);
    const qint64 pid = lumaro->processId();

    const Window wheel = WaitForWheel(pid, env, 20s);
    ASSERT_FALSE(wheel.first.isEmpty());

    const QString path = box.FilePath(QStringLiteral("lesson.mp4"));
    ASSERT_TRUE(StartMenuRecording(pid, wheel, path, env)) << "the recording did not start";

    QElapsedTimer recording;
    recording.start();
    QThread::msleep(10000);
    ASSERT_EQ(lumaro->state(), QProcess::Running);
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    ASSERT_TRUE(lumaro->waitForFinished(10000));
    const double recorded = recording.elapsed() / 1000.0;

    // The pictures reach at least 8 s of the 10 s recorded, and no further than the kill.
    const FrameSpan span = probeFrames(path.toStdString());
    EXPECT_GE(span.last, 8.0) << span.frames << " pictures in " << QFileInfo(path).size() << " bytes";
    EXPECT_LE(span.last, recorded + 1.0);
    const VideoFacts f = probeVideo(path.toStdString());
    EXPECT_TRUE(f.ok);
    EXPECT_EQ(f.videoCodec, "h264");
}

} // namespace
