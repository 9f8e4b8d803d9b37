// The real program on a virtual screen, used as a new user would: the wheel's menu entry
// for repeated snapshots, interval 1 and count 3 typed into the pop-up, confirm; exactly
// three new pictures appear in the work folder. Every process started is stopped by its pid.
#include "LivePicture.h"
#include "ProgramWalk.h"
#include "ScreenPixels.h"

#include <QImage>
#include <QImageReader>

#include <cmath>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

using MoreScanE2E = ProgramWalk;

TEST_P(MoreScanE2E, MenuEntryIntervalOneCountThreeSavesThreePictures)
{
    // The main window and the wheel, the program's square window.
    ASSERT_NO_FATAL_FAILURE(Launch());
    const QRect main = windows.main, wheel = windows.wheel;
    // Each snapshot takes the camera's next frame: the camera is live before the first is asked
    // for, or on a loaded machine the first can come before its first frame and save nothing.
    ASSERT_TRUE(WaitForLivePicture(main, box->ShotPath(QStringLiteral("more-scan-live.png")), env, 60s))
        << "no camera picture";

    // The wheel's menu: a window of the program that did not show at the start (the main
    // window, the wheel, the palette, the mark layers), taller than a tip.
    const QStringList atStart = WindowIds(pid, env);
    const auto menuShown = [&] {
        for (const auto &[id, g] : VisibleWindows(pid, env))
            if (!atStart.contains(id) && g.height() > 60)
                return true;
        return false;
    };
    // The menu button is the wheel sector below and right of the centre. A click that comes
    // before the wheel takes input is lost, so it is repeated until the menu shows; one that
    // lands while the menu is up only closes it, and the next opens it again.
    const QPoint centre = wheel.center();
    const double a = 60 * 3.14159265 / 180;
    // Each try clicks first: a menu once shown may still be listed after it closed.
    const auto openMenu = [&] {
        for (int attempt = 0; attempt < 6; ++attempt) {
            Click(centre + QPoint(int(55 * std::cos(a)), int(55 * std::sin(a))), env);
            if (Poll(menuShown, 10s))
                return true;
        }
        return false;
    };

    // The pop-up is centred in the main window; its boxes and confirm button at scale 1.
    // Clicks made while the menu still holds the pointer only close it, so they wait until
    // the pop-up shows on the screen: both its boxes evenly light.
    const QPoint popup = main.topLeft() + QPoint((main.width() - 300) / 2, (main.height() - 150) / 2);
    const QString screen = box->FilePath(QStringLiteral("screen.png"));
    const auto popupShown = [&] {
        Grab(screen, env);
        const QImage shot(screen);
        const QRgb first = shot.pixel(popup + QPoint(130, 50));
        for (const QPoint at : {QPoint(164, 50), QPoint(200, 50), QPoint(130, 80), QPoint(164, 80), QPoint(200, 80)}) {
            const QRgb p = shot.pixel(popup + at);
            if (p != first || qGray(p) < 180)
                return false;
        }
        return true;
    };
    // The open menu takes the keyboard: recording the screen, recording the camera, then the
    // repeated snapshot entry. Keys that come before the menu holds the keyboard are lost;
    // then the menu is closed (Escape means nothing to the main window) and opened again.
    bool popupUp = false;
    for (int attempt = 0; attempt < 3 && !popupUp; ++attempt) {
        if (attempt > 0)
            Xdotool({QStringLiteral("key"), QStringLiteral("Escape")}, env);
        ASSERT_TRUE(openMenu()) << "the wheel's menu did not open";
        for (const char *key : {"Down", "Down", "Down", "Return"})
            Xdotool({QStringLiteral("key"), QString::fromLatin1(key)}, env);
        popupUp = Poll(popupShown, 15s);
    }
    ASSERT_TRUE(popupUp) << "the pop-up did not show";
    // A click on a box moves the keyboard there only once the window manager has made the
    // main window active (the wheel held it for the menu); keys sent before then go to the
    // wheel. So each digit is typed once its box shows the keyboard (its field turns white),
    // and counts once the box, left for the other one, shows it (the text cursor is gone then).
    const QPoint interval = popup + QPoint(164, 50), count = popup + QPoint(164, 80);
    const auto shot = [&] {
        Grab(screen, env);
        return QImage(screen);
    };
    const auto hasKeyboard = [&](QPoint field) { return qGray(shot().pixel(field + QPoint(44, 0))) > 245; };
    const auto showsText = [&](QPoint field) {
        return CountPixels(shot(), QRect(field - QPoint(46, 8), QSize(92, 16)), [](QColor c) { return c.lightness() < 100; }) > 5;
    };
    const auto focus = [&](QPoint field) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            Click(field, env);
            if (Poll([&] { return hasKeyboard(field); }, 10s))
                return true;
        }
        return false;
    };
    const auto typeInto = [&](QPoint field, QPoint other, const QString &digit) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!focus(field))
                return false;
            Xdotool({QStringLiteral("type"), digit}, env);
            if (focus(other) && Poll([&] { return showsText(field); }, 5s))
                return true;
        }
        return false;
    };
    const QStringList before = Pictures(box->home);
    ASSERT_TRUE(typeInto(interval, count, QStringLiteral("1"))) << "the interval did not take its digit";
    ASSERT_TRUE(typeInto(count, interval, QStringLiteral("3"))) << "the count did not take its digit";
    Click(popup + QPoint(185, 122), env);

    const auto fresh = [&] {
        QStringList out;
        for (const QString &f : Pictures(box->home))
            if (!before.contains(f) && QImageReader(f).canRead())
                out << f;
        return out;
    };
    if (!Poll([&] { return fresh().size() >= 3; }, 60s)) {
        Grab(box->ShotPath(QStringLiteral("more-scan.png")), env);
        FAIL() << "new pictures: " << fresh().size();
    }
    // Watched for as long as a fourth would take to come.
    EXPECT_FALSE(Poll([&] { return fresh().size() > 3; }, 2500ms)) << "more pictures than asked for";
    const QStringList saved = fresh();
    EXPECT_EQ(saved.size(), 3) << saved.join(QLatin1Char(' ')).toStdString();

    Grab(box->ShotPath(QStringLiteral("more-scan.png")), env);
}

INSTANTIATE_TEST_SUITE_P(Desktops, MoreScanE2E, OnBothDesktops(Program::Usb), WalkName);

} // namespace
