// Screen recording in the real program on a private screen (Xvfb 1024 x 768 with a
// compositor), tried as a new user would: the wheel's menu shows the frame, the 640 x 480
// preset, the start button, a ".mp4" name typed into the save dialog, about 2 s, then the
// menu entry again to stop. Every process the test starts is stopped by its pid.
#include "ProgramWalk.h"
#include "VideoProbe.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

QRect WindowOfSize(qint64 pid, QSize size, const QProcessEnvironment &env)
{
    return FindWindow(pid, [&](const QRect &g) { return g.size() == size; }, env).second;
}

int WindowCount(qint64 pid, const QProcessEnvironment &env)
{
    return int(VisibleWindows(pid, env).size());
}

// What a shaped window shows (the round wheel in its square window), on the screen: the box
// around its shape; the whole window when xwininfo reports none.
QRect ShapeBox(const Window &w, const QProcessEnvironment &env)
{
    // "  Window shape extents:  155x155+0+0"
    static const QRegularExpression extents(QStringLiteral(R"(Window shape extents:\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+))"));
    const QRegularExpressionMatch m =
        extents.match(RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-shape"), QStringLiteral("-id"), w.first}, env));
    if (!m.hasMatch())
        return w.second;
    return QRect(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(), m.captured(2).toInt())
        .translated(w.second.topLeft());
}

// Where the frame's 640 x 480 preset shows: second from the right in the row of size buttons
// and cancel along the bottom edge, 62 pixels left of the row's right end, which lies 2 pixels
// inside the frame unless the row would lie under a bar: then it ends 4 pixels left of it.
QPoint Preset640(const QRect &frame, const QList<QRect> &bars)
{
    QRect row(QPoint(frame.right() - 310, frame.bottom() - 30), QPoint(frame.right() - 2, frame.bottom() - 2));
    for (bool moved = true; moved;) {
        moved = false;
        for (const QRect &bar : bars)
            if (bar.intersects(row)) {
                row.moveRight(bar.left() - 4);
                moved = true;
            }
    }
    return QPoint(row.right() - 62, row.center().y());
}

using ScreenRecordProgramE2E = ProgramWalk;

TEST_P(ScreenRecordProgramE2E, MenuFramePresetStartSaveAndStop)
{
    env.insert(QStringLiteral("OV_AUDIO_DEVICES"), QString());
    ASSERT_NO_FATAL_FAILURE(Launch());
    const Window wheel = Wheel();
    const auto firstMenuEntryUntil = [&](const std::function<bool()> &done) {
        return MenuEntryUntil(wheel, 1, done, env);
    };

    QRect frame;
    // The screen-recording entry shows the frame.
    ASSERT_TRUE(firstMenuEntryUntil([&] { return !(frame = WindowOfSize(pid, QSize(800, 600), env)).isEmpty(); }));
    // The 640 x 480 preset, clear of the wheel and the palette, which lie above the frame;
    // given again when a loaded machine had not yet given the frame the pointer.
    QList<QRect> bars{ShapeBox(wheel, env)};
    if (const Window shown = FindWindow(pid, IsPalette, env); !shown.first.isEmpty())
        bars << ShapeBox(shown, env);
    const QPoint preset = Preset640(frame, bars);
    ASSERT_TRUE(frame.contains(preset)) << "the preset left the frame: " << preset.x() << "," << preset.y();
    bool resized = false;
    for (int attempt = 0; attempt < 3 && !resized; ++attempt) {
        Click(preset, env);
        resized = Poll([&] { return !(frame = WindowOfSize(pid, QSize(640, 480), env)).isEmpty(); }, 10s);
    }
    ASSERT_TRUE(resized) << "the preset at " << preset.x() << "," << preset.y() << " took no click";

    const QString path = box->FilePath(QStringLiteral("lesson.mp4"));
    // The start button asks for the file: a window that was not there before. A click that
    // came before the frame took the pointer on a loaded machine is given again.
    const QStringList before = WindowIds(pid, env);
    bool asked = false;
    for (int attempt = 0; attempt < 3 && !asked; ++attempt) {
        Click(frame.center(), env);
        asked = Poll([&] { return NewWindowShown(pid, before, env); }, 10s);
    }
    ASSERT_TRUE(asked) << "no save dialog; frame " << frame.x() << "," << frame.y();
    ASSERT_TRUE(AnswerSaveDialog(pid, before, path, env)) << "the dialog took no keys";
    ASSERT_TRUE(Poll([&] { return WindowOfSize(pid, QSize(640, 480), env).isEmpty(); }, 10s))
        << "the frame stays on the screen";
    // A lesson of 2 s, of which the program, however busy the machine, has written 1.5.
    QElapsedTimer recording;
    recording.start();
    ASSERT_TRUE(Poll([&] { return recording.elapsed() >= 2000 && probeFrames(path.toStdString()).last >= 1.5; }, 60s))
        << "the recording did not reach 1.5 s";
    const int windowsRecording = WindowCount(pid, env);
    // Now "STRING_EndRecordScreen"; a box names the file.
    ASSERT_TRUE(firstMenuEntryUntil([&] { return WindowCount(pid, env) > windowsRecording; })) << "no box with the file";
    const double recordedAtMost = recording.elapsed() / 1000.0 + 1.0;

    ASSERT_TRUE(QFileInfo::exists(path));
    const VideoFacts f = probeVideo(path.toStdString());
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.width, 640);
    EXPECT_EQ(f.height, 480);
    // The file covers the recording: at least the 2 s waited, at most the time until the stop.
    EXPECT_GE(f.duration, 1.5);
    EXPECT_LE(f.duration, recordedAtMost);
    std::vector<VideoPicture> pictures;
    ASSERT_TRUE(decodePictures(path.toStdString(), pictures));
    ASSERT_GE(pictures.size(), 20u);
    // Beneath the frame's border and handles lies the camera picture's brown desk, not the
    // frame's green.
    const VideoPicture &pic = pictures[pictures.size() / 2];
    for (const QPoint at : {QPoint(1, 1), QPoint(320, 1), QPoint(5, 240), QPoint(320, 4)}) {
        const uint8_t *bgr = pic.at(at.x(), at.y());
        EXPECT_LT(int(bgr[1]), int(bgr[2]) + 20) << at.x() << "," << at.y();
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, ScreenRecordProgramE2E, OnBothDesktops(Program::Usb), WalkName);

} // namespace
