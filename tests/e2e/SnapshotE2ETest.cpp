// Either program on a virtual screen: a click on the snapshot button of the video page puts
// a picture of the camera's frame size (the USB demo camera's, the simulated Wi-Fi camera's)
// into the work folder and the tip names it; the Wi-Fi tip stays above another program's
// window. Every process the test starts is stopped by its pid.

#include "CommandIds.h"
#include "BottomBarButton.h"
#include "LivePicture.h"
#include "ProgramWalk.h"
#include "ScreenPixels.h"
#include "WifiBarButton.h"
#include "WifiSnapTip.h"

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
        return Wifi() ? std::optional<QPoint>(WifiBarButton(main, 870)) : BottomBarButton(main, CommandIds::Scan);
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
    // The tip stands over the middle of the page: the light red path and the light blue links on its skin;
    // the USB tip hides by itself after 5 s, so it is looked for as soon as the picture is there.
    const QRect tipMiddle(geometry.center() - QPoint(150, 45), QSize(300, 90));
    const QImage live(shot);
    const int redBefore = CountPixels(live, tipMiddle, Alert), linkBefore = CountPixels(live, tipMiddle, Link);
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
            tip = CountPixels(now, tipMiddle, Alert) > redBefore + 100 && CountPixels(now, tipMiddle, Link) > linkBefore + 50;
            return tip;
        },
        20s);
    ASSERT_FALSE(saved.isEmpty()) << "no picture in the work folder";
    const QSize size = QImageReader(saved).size();
    EXPECT_TRUE(CameraSizes().contains(size)) << saved.toStdString() << " " << size.width() << "x" << size.height();
    // The last screenshot, with the tip that names the file, is kept for review.
    EXPECT_TRUE(tip) << "no tip; " << shot.toStdString();
}

// The Wi-Fi tip is a window of its own that stays up above every other window: another
// program's window opened over the program leaves it whole on the screen, and without a
// compositor its corners show no black.
using WifiSnapTipE2E = SnapshotE2E;

bool NearBlack(QColor c)
{
    return c.red() < 16 && c.green() < 16 && c.blue() < 16;
}

bool CoverGreen(QColor c)
{
    return c.green() > 200 && c.red() < 80 && c.blue() < 80;
}

TEST_P(WifiSnapTipE2E, TheTipStaysAboveAnotherProgramsWindow)
{
    ASSERT_NO_FATAL_FAILURE(Launch(false));
    const QRect main = windows.main;
    ASSERT_TRUE(WaitForLivePicture(main, box->ShotPath(QStringLiteral("wifi-tip-live.png")), env)) << "no camera picture";
    Click(*SnapshotButton(main), env);
    // The tip: a window of the program's own, centred on the main window.
    ASSERT_TRUE(WifiSnapTipShows(pid, env)) << "the tip is no window of its own";
    const QRect r = WifiSnapTip(pid, env).second;
    EXPECT_LE((r.center() - main.center()).manhattanLength(), 2) << r.x() << "," << r.y();

    // Another program's window over the middle of the screen, given the focus.
    const QString title = QStringLiteral("tip-cover");
    ASSERT_NE(procs.start(QStringLiteral("xmessage"),
                          {QStringLiteral("-title"), title, QStringLiteral("-bg"), QStringLiteral("green"),
                           QStringLiteral("-fg"), QStringLiteral("green"), QStringLiteral("-geometry"),
                           QStringLiteral("900x600+60+80"), QStringLiteral("cover")},
                          env),
              nullptr);
    QString cover;
    ASSERT_TRUE(Poll(
        [&] {
            cover = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                             QStringLiteral("^tip-cover$")},
                            env)
                        .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                        .value(0);
            return !cover.isEmpty();
        },
        20s))
        << "no other window";
    Xdotool({QStringLiteral("windowactivate"), cover}, env);
    const QRect coverArea = AbsoluteGeometry(cover, env);
    ASSERT_TRUE(coverArea.contains(r)) << "the other window does not cover the tip";

    // The other window shows around the tip; the tip's path and links show above it; nothing
    // black along its edge (two pixels in and out).
    const QRect around = r.adjusted(-40, -40, 40, 40);
    const QRect inside = r.adjusted(2, 2, -2, -2);
    QImage shot;
    const bool shown = Poll(
        [&] {
            shot = KeptShot(Composited() ? QStringLiteral("wifi-tip-covered.png") : QStringLiteral("wifi-tip-covered-bare.png"),
                            *box, env);
            const int coverShows = CountPixels(shot, around, CoverGreen) - CountPixels(shot, r, CoverGreen);
            return coverShows > 40 * around.width() && CountPixels(shot, inside, Alert) > 100
                   && CountPixels(shot, inside, Link) > 50;
        },
        20s);
    EXPECT_TRUE(shown) << "the tip is not above the other window";
    const QRect edge = r.adjusted(-2, -2, 2, 2);
    EXPECT_EQ(CountPixels(shot, edge, NearBlack) - CountPixels(shot, inside, NearBlack), 0) << "black about the tip";
}

INSTANTIATE_TEST_SUITE_P(UsbDesktops, SnapshotE2E, OnBothDesktops(Program::Usb), WalkName);
INSTANTIATE_TEST_SUITE_P(WifiDesktops, SnapshotE2E, OnBothDesktops(Program::Wifi), WalkName);
INSTANTIATE_TEST_SUITE_P(WifiDesktops, WifiSnapTipE2E, OnBothDesktops(Program::Wifi), WalkName);

} // namespace
