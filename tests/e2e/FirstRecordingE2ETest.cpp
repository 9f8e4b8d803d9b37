// FFmpeg's encoders and muxers come with some eighty shared libraries of their own: the program
// starts, and shows the camera's picture, without them, and loads them at its first recording,
// which then holds the lesson. Every process started is stopped by its pid.
#include "LivePicture.h"
#include "ProgramWalk.h"
#include "VideoProbe.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

// Whether the process has a file of that name mapped (a shared library it loaded).
bool Mapped(qint64 pid, const char *library)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

using FirstRecordingE2E = ProgramWalk;

TEST_P(FirstRecordingE2E, TheEncodersLoadAtTheFirstRecording)
{
    env.insert(QStringLiteral("OV_AUDIO_DEVICES"), QString());
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_TRUE(WaitForLivePicture(windows.main, box->ShotPath(QStringLiteral("first-recording-live.png")), env))
        << "no camera picture";
    const char *const libraries[] = {"/libavformat.so", "/libavcodec.so", "/libavutil.so", "/libswscale.so",
                                     "/libswresample.so"};
    for (const char *library : libraries)
        EXPECT_FALSE(Mapped(pid, library)) << library << " was loaded before any recording";

    const QString lesson = box->FilePath(QStringLiteral("lesson.mp4"));
    ASSERT_TRUE(StartMenuRecording(pid, Wheel(), lesson, env)) << "the recording did not start";
    const std::string path = lesson.toStdString();
    ASSERT_TRUE(Poll([&] { return probeFrames(path).frames >= 10; }, 60s)) << "the recording holds no pictures";
    EXPECT_TRUE(Mapped(pid, "/libavformat.so"));
    EXPECT_TRUE(Mapped(pid, "/libavcodec.so"));
}

INSTANTIATE_TEST_SUITE_P(Desktops, FirstRecordingE2E, OnDesktop(Program::Usb, false), WalkName);

} // namespace
