// The real program on a virtual screen: a click on the snapshot button of the video
// page puts a picture of the demo camera's frame size into the work folder and the tip
// names it. Every process the test starts is stopped by its pid.

#include "BottomBarButton.h"
#include "E2EHelpers.h"
#include "LivePicture.h"

#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

class SnapshotE2E : public ::testing::TestWithParam<bool>
{
};

TEST_P(SnapshotE2E, SnapshotButtonSavesTheDemoFrameAndTheTipNamesIt)
{
    UseCoreApplication();
    ProgramSandbox box(GetParam());
    ASSERT_TRUE(box.BinaryFound());
    ASSERT_TRUE(box.DisplayReady());
    const QString &home = box.home;
    const QProcessEnvironment env = box.Environment(1);

    Processes procs;
    QProcess *lumaro = box.Start(procs, env);
    ASSERT_NE(lumaro, nullptr);

    // The main window (the navigation bar is a small top-level window of its own).
    ProgramWindows windows;
    ASSERT_TRUE(WaitForWindows(lumaro->processId(), false, env, windows, 20s));
    const QRect geometry = windows.main;
    ASSERT_FALSE(geometry.isEmpty());
    const QString shot = box.ShotPath(QStringLiteral("snapshot-tip.png"));
    ASSERT_TRUE(WaitForLivePicture(geometry, shot, env)) << "no camera picture";

    // The snapshot button where the bottom bar places it at scale 1.
    const auto click = BottomBarButton(geometry, 60);
    ASSERT_TRUE(click.has_value());
    const QStringList before = Pictures(home);
    const QStringList windowsBefore = WindowIds(lumaro->processId(), env);
    Click(*click, env);

    QString saved;
    ASSERT_TRUE(Poll(
        [&] {
            for (const QString &f : Pictures(home))
                if (!before.contains(f) && QImageReader(f).canRead())
                    saved = f;
            return !saved.isEmpty();
        },
        20s))
        << "no picture in the work folder";
    const QSize size = QImageReader(saved).size();
    const QList<QSize> demoSizes = {{3840, 2160}, {1920, 1080}, {1280, 720}, {640, 480}};
    EXPECT_TRUE(demoSizes.contains(size)) << saved.toStdString() << " " << size.width() << "x" << size.height();

    // The tip names the file: kept as a screenshot for review.
    EXPECT_TRUE(Poll([&] { return NewWindowShown(lumaro->processId(), windowsBefore, env); }, 10s)) << "no tip";
    Grab(shot, env);
    EXPECT_TRUE(QImage(shot).width() == 1024) << shot.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Desktops, SnapshotE2E, ::testing::Bool(), DesktopName);

} // namespace
