// The real program on a virtual screen, used as a new user would: the wheel's menu entry
// for repeated snapshots, interval 1 and count 3 typed into the pop-up, confirm; exactly
// three new pictures appear in the work folder. Every process started is stopped by its pid.
#include "E2EHelpers.h"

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
    ASSERT_TRUE(WaitForWindows(lumaro->processId(), true, env, found, 20s));
    const QRect main = found.main, wheel = found.wheel;
    QThread::msleep(2000); // the preview runs

    // The menu button is the wheel sector below and right of the centre.
    const QPoint centre = wheel.center();
    const double a = 60 * 3.14159265 / 180;
    Click(centre + QPoint(int(55 * std::cos(a)), int(55 * std::sin(a))), env);
    // Generous pauses: a loaded machine opens the menu and the pop-up late, and keys sent
    // before they are up go elsewhere.
    QThread::msleep(1500);
    // Recording the screen, recording the camera, then the repeated snapshot entry.
    for (const char *key : {"Down", "Down", "Down", "Return"}) {
        Xdotool({QStringLiteral("key"), QString::fromLatin1(key)}, env);
        QThread::msleep(300);
    }
    QThread::msleep(1500);

    // The pop-up is centred in the main window; its boxes and confirm button at scale 1.
    const QPoint popup = main.topLeft() + QPoint((main.width() - 300) / 2, (main.height() - 150) / 2);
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
    ASSERT_TRUE(Poll([&] { return fresh().size() >= 3; }, 30s)) << "new pictures: " << fresh().size();
    QThread::msleep(2500); // a fourth would have come by now
    const QStringList saved = fresh();
    EXPECT_EQ(saved.size(), 3) << saved.join(QLatin1Char(' ')).toStdString();

    Grab(box.ShotPath(QStringLiteral("more-scan.png")), env);
}

INSTANTIATE_TEST_SUITE_P(Desktops, MoreScanE2E, ::testing::Bool(), DesktopName);

} // namespace
