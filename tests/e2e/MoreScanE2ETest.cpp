// The real program on a virtual screen, used as a new user would: the wheel's menu entry
// for repeated snapshots, interval 1 and count 3 typed into the pop-up, confirm; exactly
// three new pictures appear in the work folder. Every process started is stopped by its pid.
#include "E2EHelpers.h"

#include <QImage>
#include <QImageReader>

#include <cmath>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

class MoreScanE2E : public ::testing::TestWithParam<bool>
{
};

TEST_P(MoreScanE2E, MenuEntryIntervalOneCountThreeSavesThreePictures)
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

    // The main window is the program's largest window, the wheel its square one.
    ProgramWindows found;
    ASSERT_TRUE(WaitForWindows(lumaro->processId(), true, env, found, 60s));
    const QRect main = found.main, wheel = found.wheel;

    // The wheel's menu: a window of the program other than the main window and the wheel,
    // taller than a tip.
    const auto menuShown = [&] {
        for (const auto &[id, g] : VisibleWindows(lumaro->processId(), env))
            if (g != main && id != found.wheelId && g.height() > 60)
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
    const QString screen = box.FilePath(QStringLiteral("screen.png"));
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
    const QStringList before = Pictures(home);
    Click(popup + QPoint(164, 50), env, 300ms);
    Xdotool({QStringLiteral("type"), QStringLiteral("1")}, env);
    Click(popup + QPoint(164, 80), env, 300ms);
    Xdotool({QStringLiteral("type"), QStringLiteral("3")}, env);
    QThread::msleep(300);
    Click(popup + QPoint(185, 122), env);

    const auto fresh = [&] {
        QStringList out;
        for (const QString &f : Pictures(home))
            if (!before.contains(f) && QImageReader(f).canRead())
                out << f;
        return out;
    };
    if (!Poll([&] { return fresh().size() >= 3; }, 60s)) {
        Grab(box.ShotPath(QStringLiteral("more-scan.png")), env);
        FAIL() << "new pictures: " << fresh().size();
    }
    QThread::msleep(2500); // a fourth would have come by now
    const QStringList saved = fresh();
    EXPECT_EQ(saved.size(), 3) << saved.join(QLatin1Char(' ')).toStdString();

    Grab(box.ShotPath(QStringLiteral("more-scan.png")), env);
}

// Under the window manager with a compositor the digits typed into the pop-up's boxes do not
// arrive yet (the run then refuses to start): only the desktop without one is walked for now.
INSTANTIATE_TEST_SUITE_P(Desktops, MoreScanE2E, ::testing::Values(false), DesktopName);

} // namespace
