// Either program on a virtual screen: a click on the snapshot button of the video page puts
// a picture of the camera's frame size (the USB demo camera's, the simulated Wi-Fi camera's)
// into the work folder and the tip names it. Every process the test starts is stopped by its pid.

#include "BottomBarButton.h"
#include "LivePicture.h"
#include "ProgramWalk.h"
#include "ScreenPixels.h"
#include "WifiBarButton.h"

#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

class SnapshotE2E : public ProgramWalk
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramWalk::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartWifiProgramsCamera());
    }

    // The snapshot button where each program's bottom bar places it at scale 1.
    std::optional<QPoint> SnapshotButton(const QRect &main) const
    {
        return Wifi() ? std::optional<QPoint>(WifiBarButton(main, 870)) : BottomBarButton(main, 60);
    }
    // The frame sizes the camera may deliver.
    QList<QSize> CameraSizes() const
    {
        if (Wifi())
            return {{640, 480}};
        return {{3840, 2160}, {1920, 1080}, {1280, 720}, {640, 480}};
    }
};

TEST_P(SnapshotE2E, SnapshotButtonSavesTheCameraFrameAndTheTipNamesIt)
{
    const QString &home = box->home;
    // The main window (the navigation bar is a small top-level window of its own).
    ASSERT_NO_FATAL_FAILURE(Launch(false));
    const QRect geometry = windows.main;
    ASSERT_FALSE(geometry.isEmpty());
    const QString shot = box->ShotPath(QStringLiteral("snapshot-tip.png"));
    ASSERT_TRUE(WaitForLivePicture(geometry, shot, env)) << "no camera picture";

    const auto click = SnapshotButton(geometry);
    ASSERT_TRUE(click.has_value());
    const QStringList before = Pictures(home);
    // The tip is drawn over the middle of the page (a child of it, not a window of its own):
    // the red path and the blue links on its skin; it hides by itself after 5 s, so it is
    // looked for as soon as the picture is there.
    const QRect tipMiddle(geometry.center() - QPoint(150, 45), QSize(300, 90));
    const QImage live(shot);
    const int redBefore = CountPixels(live, tipMiddle, Red), blueBefore = CountPixels(live, tipMiddle, Blue);
    Click(*click, env);

    QString saved;
    bool tip = false;
    Poll(
        [&] {
            for (const QString &f : Pictures(home))
                if (!before.contains(f) && QImageReader(f).canRead())
                    saved = f;
            if (saved.isEmpty())
                return false;
            Grab(shot, env);
            const QImage now(shot);
            tip = CountPixels(now, tipMiddle, Red) > redBefore + 100 && CountPixels(now, tipMiddle, Blue) > blueBefore + 50;
            return tip;
        },
        20s);
    ASSERT_FALSE(saved.isEmpty()) << "no picture in the work folder";
    const QSize size = QImageReader(saved).size();
    EXPECT_TRUE(CameraSizes().contains(size)) << saved.toStdString() << " " << size.width() << "x" << size.height();
    // The last screenshot, with the tip that names the file, is kept for review.
    EXPECT_TRUE(tip) << "no tip; " << shot.toStdString();
}

INSTANTIATE_TEST_SUITE_P(UsbDesktops, SnapshotE2E, OnBothDesktops(Program::Usb), WalkName);
INSTANTIATE_TEST_SUITE_P(WifiDesktops, SnapshotE2E, OnBothDesktops(Program::Wifi), WalkName);

} // namespace
