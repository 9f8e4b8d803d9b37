// The X server goes away while a lesson is recorded (a logout, a crashed server): the program
// ends by its own exit code without a fault, and the recording is finished: a player reads its
// length from the file. Every process the test starts is stopped by its pid.
#include "E2EHelpers.h"
#include "SanitizerReports.h"
#include "VideoProbe.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

TEST(DisplayLossE2E, TheServerEndsDuringARecording)
{
    UseCoreApplication();
    ProgramSandbox box(false);
    ASSERT_TRUE(box.BinaryFound());
    ASSERT_TRUE(box.DisplayReady());
    QProcessEnvironment env = box.Environment(1);
    env.insert(QStringLiteral("OV_AUDIO_DEVICES"), QString());
    const SanitizerReports reports(box.FilePath(QStringLiteral(".")));
    QProcessEnvironment programEnv = env;
    reports.Configure(programEnv);

    Processes procs;
    QProcess *lumaro = box.Start(procs, programEnv);
    ASSERT_NE(lumaro, nullptr);
    const qint64 pid = lumaro->processId();
    const Window wheel = WaitForWheel(pid, env, 40s);
    ASSERT_FALSE(wheel.first.isEmpty());

    // An AVI holds its length only in the headers it finishes with.
    const QString path = box.FilePath(QStringLiteral("lesson.avi"));
    ASSERT_TRUE(StartMenuRecording(pid, wheel, path, env)) << "the recording did not start";
    ASSERT_TRUE(Poll([&] { return probeFrames(path.toStdString()).frames >= 20; }, 60s));

    box.EndDisplay();
    ASSERT_TRUE(lumaro->waitForFinished(60000)) << "the program did not end without its display";
    EXPECT_EQ(lumaro->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(lumaro->exitCode(), 1) << "the toolkit's code for a lost display";
    EXPECT_TRUE(reports.Text().isEmpty()) << reports.Text().toStdString();

    const VideoFacts facts = probeVideo(path.toStdString());
    const FrameSpan span = probeFrames(path.toStdString());
    ASSERT_TRUE(facts.ok);
    EXPECT_GE(span.frames, 20);
    EXPECT_GT(facts.duration, 0.0) << "the file was left without its length";
    EXPECT_NEAR(facts.duration, span.last, 1.0);
}

} // namespace
