// A lesson recorded from the wheel's menu, then the program ended abruptly: the X server goes
// away (a logout, a crashed server) and the program ends by its own exit code without a fault,
// the recording finished so that a player reads its length; or the program is killed with
// SIGKILL (a crash or a power cut) 10 s in and the file keeps the lesson up to about the last
// second. Every process the test starts is stopped by its pid.
#include "ProgramWalk.h"
#include "SanitizerReports.h"
#include "VideoProbe.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

class AbruptEndE2E : public ProgramWalk
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramWalk::SetUp());
        env.insert(QStringLiteral("OV_AUDIO_DEVICES"), QString());
    }

    // Starts the program and a recording from the wheel's menu into the sandbox's `name`.
    void StartLesson(const QString &name, const QProcessEnvironment &programEnv)
    {
        ASSERT_NO_FATAL_FAILURE(Launch(programEnv));
        lesson = box->FilePath(name);
        ASSERT_TRUE(StartMenuRecording(pid, Wheel(), lesson, env)) << "the recording did not start";
    }

    QString lesson;
};

using DisplayLossE2E = AbruptEndE2E;
using KilledProgramE2E = AbruptEndE2E;

TEST_P(DisplayLossE2E, TheServerEndsDuringARecording)
{
    const SanitizerReports reports(box->FilePath(QStringLiteral(".")));
    QProcessEnvironment programEnv = env;
    reports.Configure(programEnv);
    // An AVI holds its length only in the headers it finishes with.
    ASSERT_NO_FATAL_FAILURE(StartLesson(QStringLiteral("lesson.avi"), programEnv));
    const std::string path = lesson.toStdString();
    ASSERT_TRUE(Poll([&] { return probeFrames(path).frames >= 20; }, 60s));

    box->EndDisplay();
    ASSERT_TRUE(program->waitForFinished(ScaledMs(60000))) << "the program did not end without its display";
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 1) << "the toolkit's code for a lost display";
    EXPECT_TRUE(reports.Text().isEmpty()) << reports.Text().toStdString();

    const VideoFacts facts = probeVideo(path);
    const FrameSpan span = probeFrames(path);
    ASSERT_TRUE(facts.ok);
    EXPECT_GE(span.frames, 20);
    EXPECT_GT(facts.duration, 0.0) << "the file was left without its length";
    EXPECT_NEAR(facts.duration, span.last, 1.0);
}

TEST_P(KilledProgramE2E, AKilledProgramLeavesThePlayableLesson)
{
    ASSERT_NO_FATAL_FAILURE(StartLesson(QStringLiteral("lesson.mp4"), env));
    const std::string path = lesson.toStdString();

    // The lesson lasts 10 s, and the program, however busy the machine, has written 9 of them.
    QElapsedTimer recording;
    recording.start();
    ASSERT_TRUE(Poll([&] { return recording.elapsed() >= 10000 && probeFrames(path).last >= 9.0; }, 60s))
        << "the recording did not reach 9 s";
    ASSERT_EQ(program->state(), QProcess::Running);
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    ASSERT_TRUE(program->waitForFinished(ScaledMs(10000)));
    const double recorded = recording.elapsed() / 1000.0;

    // The pictures reach at least 8 s of the 10 s recorded, and no further than the kill.
    const FrameSpan span = probeFrames(path);
    EXPECT_GE(span.last, 8.0) << span.frames << " pictures in " << QFileInfo(lesson).size() << " bytes";
    EXPECT_LE(span.last, recorded + 1.0);
    const VideoFacts f = probeVideo(path);
    EXPECT_TRUE(f.ok);
    EXPECT_EQ(f.videoCodec, "h264");
}

// The server's end is the same on either desktop; so is a kill.
INSTANTIATE_TEST_SUITE_P(Desktops, DisplayLossE2E, OnDesktop(Program::Usb, false), WalkName);
INSTANTIATE_TEST_SUITE_P(Desktops, KilledProgramE2E, OnDesktop(Program::Usb, true), WalkName);

} // namespace
