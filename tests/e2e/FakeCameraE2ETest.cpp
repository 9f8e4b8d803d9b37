// The real program on a virtual screen with the scripted V4L2 camera in place of a USB
// document camera (no demo cameras), used as a new user would: the live picture shows,
// a snapshot has the camera's size, the brightness slider reaches the camera and its panel
// closes when the pointer leaves it, the camera is unplugged and plugged back without
// touching the program, and the camera's snapshot key takes a picture; started many times
// in a row without a session bus, it shows the picture every time. Every process started is
// stopped by its pid.
#include "CommandIds.h"
#include "BottomBarButton.h"
#include "FakeV4l2Client.h"
#include "LivePicture.h"
#include "NewPicture.h"
#include "ProgramWalk.h"
#include "ScreenPixels.h"

#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

// Starts of the program in a row without a session bus.
constexpr int kStartsWithoutBus = 20;

// Share of the main window's pixels that show the camera's desk colour.
double DeskShare(const QString &shot, const QRect &main)
{
    const QImage img = QImage(shot).convertToFormat(QImage::Format_RGB32).copy(main);
    if (img.isNull())
        return 0;
    int hits = 0;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2) {
            const QRgb p = img.pixel(x, y);
            hits += std::abs(qRed(p) - 120) < 14 && std::abs(qGreen(p) - 96) < 14 && std::abs(qBlue(p) - 70) < 14;
        }
    return 4.0 * hits / (double(img.width()) * img.height());
}

using FakeCameraE2E = ProgramWalk;

TEST_P(FakeCameraE2E, LivePictureSnapshotBrightnessReplugAndSnapshotKey)
{
    const QString &home = box->home;
    const QString cameraDir = box->FilePath(QStringLiteral("camera"));
    QProcessEnvironment programEnv;
    // A landscape model without format quirks.
    ASSERT_NO_FATAL_FAILURE(ScriptedCameras(cameraDir, QStringLiteral("feed:08a2"), programEnv));
    const fakev4l2::Client camera(cameraDir.toStdString());

    ASSERT_NO_FATAL_FAILURE(Launch(programEnv, false)) << camera.log();
    const QRect main = windows.main;
    ASSERT_TRUE(Poll([&] { return camera.stat(0, "streaming") == 1 && camera.stat(0, "delivered") > 10; }, 20s))
        << camera.log();

    // The live picture: once the first frames lay the view out, the camera's desk fills a good
    // part of the window.
    const QString live = box->ShotPath(QStringLiteral("fake-camera-live.png"));
    EXPECT_TRUE(Poll(
        [&] {
            Grab(live, env);
            return DeskShare(live, main) > 0.05;
        },
        20s))
        << live.toStdString();

    // A snapshot has the size the camera streams.
    const auto snap = BottomBarButton(main, CommandIds::Scan);
    ASSERT_TRUE(snap.has_value());
    QStringList before = Pictures(home);
    Click(*snap, env);
    QString saved = NewPicture(home, before, 20s);
    ASSERT_FALSE(saved.isEmpty()) << "no picture in the work folder";
    EXPECT_EQ(QImageReader(saved).size(), QSize(int(camera.stat(0, "width")), int(camera.stat(0, "height"))))
        << saved.toStdString();

    // The property panel's brightness slider: a click on its track, once the panel shows above
    // the bar, sets the camera's control.
    const auto property = BottomBarButton(main, CommandIds::VideoProperty);
    ASSERT_TRUE(property.has_value());
    const QRect above(main.left(), main.bottom() + 1 - 69 - 170, 800, 170);
    const QString panelShot = box->ShotPath(QStringLiteral("fake-camera-property.png"));
    const auto skin = [&] {
        Grab(panelShot, env);
        return CountPixels(QImage(panelShot), above, Skin);
    };
    const int closed = skin();
    Click(*property, env);
    ASSERT_TRUE(Poll([&] { return skin() > closed + 3000; }, 15s)) << "no property panel";
    const QPoint panel = main.topLeft() + QPoint(main.width() - 824, main.height() - 250);
    Click(panel + QPoint(50 + 80, 25 + 2), env);
    EXPECT_TRUE(Poll([&] { return camera.log().find("S_CTRL video0 Brightness") != std::string::npos; }, 5s))
        << camera.log();
    // The panel lies over its own button; it closes when the pointer leaves it.
    const QPoint picture = main.center() - QPoint(0, 150);
    Xdotool({QStringLiteral("mousemove"), QString::number(picture.x()), QString::number(picture.y())}, env);
    EXPECT_TRUE(Poll([&] { return skin() < closed + 1000; }, 15s)) << "the property panel stays";

    // Unplugged and plugged back: the picture returns without touching the program.
    ASSERT_TRUE(camera.ok("unplug 0"));
    ASSERT_TRUE(Poll([&] { return camera.stat(0, "handles") == 0; }, 30s)) << "the program kept the unplugged camera";
    ASSERT_TRUE(camera.ok("plug 0"));
    EXPECT_TRUE(Poll([&] { return camera.stat(0, "streaming") == 1 && camera.stat(0, "delivered") > 0; }, 2s))
        << camera.log();
    EXPECT_TRUE(Poll(
        [&] {
            Grab(live, env);
            return DeskShare(live, main) > 0.05;
        },
        10s))
        << "no picture after the camera came back";

    // The camera's snapshot key takes a picture.
    before = Pictures(home);
    EXPECT_EQ(camera.send("key 0"), "ok 1");
    saved = NewPicture(home, before, 20s);
    EXPECT_FALSE(saved.isEmpty()) << "the snapshot key took no picture";
}

// Started again and again on two scripted cameras with no session bus named: the bus library
// then forks a helper to start one, and that child closes every descriptor the program holds,
// the cameras' among them, while the program's threads open and start them. Every start shows
// its window and the picture.
TEST_P(FakeCameraE2E, EveryStartWithoutASessionBusShowsThePicture)
{
    const QString cameraDir = box->FilePath(QStringLiteral("camera"));
    QProcessEnvironment programEnv;
    ASSERT_NO_FATAL_FAILURE(ScriptedCameras(cameraDir, QStringLiteral("feed:08a2,feed:10a4"), programEnv));
    programEnv.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    // Frames rendered once and kept: the camera streams at once from the second start on, as a
    // real one does.
    programEnv.insert(QStringLiteral("FAKE_V4L2_KEEP_FRAMES"), QStringLiteral("1"));
    const fakev4l2::Client camera(cameraDir.toStdString());

    for (int start = 1; start <= kStartsWithoutBus; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        QProcess *run = procs.start(programPath, {}, programEnv);
        ASSERT_NE(run, nullptr) << "the program did not start";
        ProgramWindows shown;
        const bool window = WaitForWindows(run->processId(), false, env, shown, 60s);
        EXPECT_TRUE(window) << "the program's window did not show\n" << camera.log();
        if (window) {
            const QString shot = box->ShotPath(QStringLiteral("fake-camera-start-%1.png").arg(start));
            EXPECT_TRUE(WaitForLivePicture(shown.main, shot, env)) << "no picture: " << shot.toStdString();
        }
        // Ended as a user ends it; the next start finds the cameras free.
        ::kill(pid_t(run->processId()), SIGTERM);
        if (!run->waitForFinished(ScaledMs(30000))) {
            ADD_FAILURE() << "the program did not end";
            ::kill(pid_t(run->processId()), SIGKILL);
            run->waitForFinished(ScaledMs(10000));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, FakeCameraE2E, OnDesktop(Program::Usb, true), WalkName);

} // namespace
