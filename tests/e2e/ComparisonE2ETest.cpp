// The comparison page on a virtual screen, used as a new user would. The USB program with two
// demo cameras: the wheel opens the page, two panes get the cameras through their choosers,
// a third a picture through the file dialog, the fourth stays empty with its toolbar. Either
// program: the pens draw on a scanned still and on an opened picture. The screenshots are kept
// for review. Every process the test starts is stopped by its pid.
#include "ComparisonPanes.h"
#include "ProgramWalk.h"
#include "ScreenPixels.h"

#include <QImage>

#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

// The screen as the walk's file, read back.
QImage Shot(const ProgramSandbox &box, const char *name, const QProcessEnvironment &env)
{
    const QString file = box.ShotPath(QString::fromLatin1(name));
    Grab(file, env);
    return QImage(file);
}

// Opens a picture through the file dialog a click shows: the path is typed once the dialog
// holds the keyboard.
bool OpenPicture(qint64 pid, QPoint button, const QString &path, const QProcessEnvironment &env)
{
    const QStringList before = WindowIds(pid, env);
    Click(button, env);
    if (WaitForNewFocus(pid, before, env).isEmpty())
        return false;
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), path}, env);
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")}, env);
    return true;
}

// The comparison page from the wheel: the first pane's toolbar, the bars' skin with white
// glyphs, fills most of its place (the video page shows a camera picture or, before the
// first frame on a loaded machine, plain white there).
bool OpenComparisonPage(const ProgramSandbox &box, const ProgramWindows &found, const QProcessEnvironment &env)
{
    const StartPanes start(found.main);
    const QPoint mid = start.toolbarButton(0, 302);
    const QRect toolbar(mid - QPoint(80, 25), QSize(160, 50));
    Click(found.wheel.topLeft() + WheelSector(401).center(), env);
    return Poll(
        [&] {
            const QImage now = Shot(box, "comparison-page.png", env);
            return CountPixels(now, toolbar, Skin) > toolbar.width() * toolbar.height() / 2 && Spread(now, toolbar) > 20;
        },
        20s);
}

using ComparisonE2E = ProgramWalk;

TEST_P(ComparisonE2E, FourPanesWithTwoCamerasAPictureAndAnEmptyPane)
{
    // The picture the user opens: a chequered board, easy to tell from the camera.
    const QString picturePath = box->FilePath(QStringLiteral("board.png"));
    ASSERT_TRUE(SaveBoard(picturePath));

    env.insert(QStringLiteral("OV_DEMO_CAMERAS"), QStringLiteral("2"));
    // The main window and the wheel, a small square window.
    ASSERT_NO_FATAL_FAILURE(Launch());
    auto shown = [&] {
        QList<QRect> out;
        for (const auto &w : VisibleWindows(pid, env))
            out << w.second;
        return out;
    };
    auto click = [&](QPoint p) { Click(p, env); };

    const QRect main = windows.main, wheel = windows.wheel;
    ASSERT_FALSE(WheelSector(401).isEmpty());
    ASSERT_TRUE(OpenComparisonPage(*box, windows, env)) << "no comparison page";

    // Four panes at the page's start.
    const StartPanes start(main);
    auto toolbarButton = [&](int pane, int id) { return start.toolbarButton(pane, id); };
    const QRect panes[4] = {start.pane(0), start.pane(1), start.pane(2), start.pane(3)};
    auto inner = [&](int pane) { return panes[pane].translated(main.topLeft()).adjusted(20, 20, -20, -20); };
    // The chooser stands in the middle of the screen.
    auto chooser = [&] {
        QRect found;
        Poll(
            [&] {
                for (const QRect &g : shown())
                    if (g != main && g != wheel && std::abs(g.center().x() - 512) <= 2
                        && std::abs(g.center().y() - 384) <= 2)
                        found = g;
                return !found.isEmpty();
            },
            10s);
        return found;
    };
    for (int pane = 0; pane < 2; ++pane) {
        // A loaded machine may still be switching to the page: the click is tried again.
        QRect c;
        for (int attempt = 0; attempt < 3 && c.isEmpty(); ++attempt) {
            click(toolbarButton(pane, 303));
            c = chooser();
        }
        if (c.isEmpty())
            Grab(box->ShotPath(QStringLiteral("comparison.png")), env);
        ASSERT_FALSE(c.isEmpty()) << "no chooser for pane " << pane;
        const int rowH = (c.height() - 80) / 2 - 5;
        click(c.topLeft() + QPoint(40, 40 + pane * (rowH + 5) + rowH / 2));
        click(c.topLeft() + QPoint(c.width() / 2 + 8, c.height() - 25 + rowH / 2));
        // The pane's zoom label shows with its first picture, over it and not as a black box
        // (a window of its own is one without a compositor).
        const QRect label(main.topLeft() + panes[pane].center() - QPoint(100, 30), QSize(200, 60));
        QImage first;
        ASSERT_TRUE(Poll(
            [&] {
                const QString file = box->ShotPath(QStringLiteral("comparison-zoom-label.png"));
                Grab(file, env);
                first = QImage(file);
                return Spread(first, inner(pane).adjusted(0, 0, 0, -inner(pane).height() / 2 - 50)) > 40;
            },
            20s))
            << "no picture in pane " << pane;
        EXPECT_LT(CountPixels(first, label, [](QColor c) { return c.red() + c.green() + c.blue() == 0; }),
                  label.width() * label.height() / 3)
            << "a black box in pane " << pane;
        // The next pane's chooser is told from this one only once this one has gone.
        ASSERT_TRUE(Poll([&] { return !shown().contains(c); }, 10s)) << "the chooser stays for pane " << pane;
    }
    ASSERT_TRUE(OpenPicture(pid, toolbarButton(2, 302), picturePath, env)) << "no file dialog";

    // The panes are checked once the picture shows and both cameras play.
    const QString shot = box->ShotPath(QStringLiteral("comparison.png"));
    QImage screen;
    Poll(
        [&] {
            Grab(shot, env);
            screen = QImage(shot);
            return screen.width() == 1024 && CountPixels(screen, inner(2), Red) > 1600
                   && Spread(screen, inner(0)) > 40 && Spread(screen, inner(1)) > 40;
        },
        30s);
    ASSERT_EQ(screen.width(), 1024) << shot.toStdString();
    // Cameras: a scene, not a plain colour.
    EXPECT_GT(Spread(screen, inner(0)), 40);
    EXPECT_GT(Spread(screen, inner(1)), 40);
    // The picture: its red squares are on screen.
    EXPECT_GT(CountPixels(screen, inner(2), Red), 1600);
    // The empty pane: the page's grey around, its toolbar in the middle.
    const QPoint corner = inner(3).topLeft();
    EXPECT_LT(Spread(screen, QRect(corner, QSize(60, 60))), 10);
    const QPoint mid = toolbarButton(3, 302);
    EXPECT_GT(Spread(screen, QRect(mid - QPoint(80, 25), QSize(160, 50))), 20);
}

// The pens walk runs on both programs: the Wi-Fi one films the simulated camera.
class ComparisonPensE2E : public ProgramWalk
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramWalk::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartWifiProgramsCamera());
    }
};

// Pens on two panes: one holds a still scanned from the camera, the other a picture file;
// every drag with a pen draws on the pane it is made on, the first one too, also on a pane
// that was not current when the pen was chosen.
TEST_P(ComparisonPensE2E, PensDrawOnAScannedStillAndAnOpenedPicture)
{
    const QString picturePath = box->FilePath(QStringLiteral("plain.png"));
    {
        QImage plain(400, 300, QImage::Format_RGB32);
        plain.fill(QColor(240, 240, 190));
        ASSERT_TRUE(plain.save(picturePath));
    }
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(FindPalette());
    const ProgramWindows &found = windows;
    // The page: the main window's own area, below the window manager's title bar.
    const QRect main = found.main;
    ASSERT_GE(main.height(), 700);
    auto click = [&](QPoint p) { Click(p, env); };
    auto grab = [&](const char *name) { return Shot(*box, name, env); };

    ASSERT_TRUE(OpenComparisonPage(*box, found, env)) << "no comparison page";
    const StartPanes start(main);
    auto toolbarButton = [&](int pane, int id) { return start.toolbarButton(pane, id); };
    const QRect panes[2] = {start.pane(0), start.pane(1)};
    auto inner = [&](int pane) { return panes[pane].translated(main.topLeft()).adjusted(20, 20, -20, -20); };
    // The still scanned into the first pane replaces its empty look.
    const QImage empty = grab("pens-empty.png");
    click(toolbarButton(0, 301));
    ASSERT_TRUE(Poll([&] { return ChangedPercent(empty, grab("pens-scanned.png"), inner(0)) > 15; }, 20s))
        << "no still in the first pane";
    // The picture opened into the second: its plain colour fills the pane.
    ASSERT_TRUE(OpenPicture(pid, toolbarButton(1, 302), picturePath, env)) << "no file dialog";
    const auto plain = [](QColor c) { return std::abs(c.red() - 240) < 20 && std::abs(c.green() - 240) < 20 && std::abs(c.blue() - 190) < 20; };
    ASSERT_TRUE(Poll([&] { return CountPixels(grab("pens-opened.png"), inner(1), plain) > 5000; }, 20s))
        << "no picture in the second pane";

    // A horizontal drag through the middle of a pane; the strokes' middle part is checked.
    const QPoint p = palette.second.topLeft();
    auto drag = [&](int pane, int dy) {
        const QPoint from = main.topLeft() + panes[pane].center() + QPoint(-100, dy);
        Xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                 QStringLiteral("mousedown"), QStringLiteral("1")},
                env);
        for (int step = 1; step <= 10; ++step)
            Xdotool({QStringLiteral("mousemove"), QString::number(from.x() + 20 * step), QString::number(from.y())},
                    env);
        Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}, env);
        return QRect(from.x() + 60, from.y() - 8, 80, 16);
    };
    auto draws = [&](int pane, int dy, const std::function<bool(QColor)> &colour, const char *shot) {
        const QImage before = grab(shot);
        const QRect r = drag(pane, dy);
        const int was = CountPixels(before, r, colour);
        return Poll([&] { return CountPixels(grab(shot), r, colour) > was + 100; }, 5s);
    };
    // The picture's pane is current (its toolbar opened it); the pen is taken there, the
    // drags go to the other pane, then the other way round.
    click(p + QPoint(173, 36)); // pen 1, red
    EXPECT_TRUE(draws(0, -40, Red, "pens-still-1.png")) << "first stroke on the scanned still";
    EXPECT_TRUE(draws(0, 40, Red, "pens-still-2.png")) << "second stroke on the scanned still";
    click(p + QPoint(173, 78)); // pen 3, blue
    EXPECT_TRUE(draws(1, -40, Blue, "pens-picture-1.png")) << "first stroke on the picture";
    EXPECT_TRUE(draws(1, 40, Blue, "pens-picture-2.png")) << "second stroke on the picture";
    grab("pens-end.png");
}

INSTANTIATE_TEST_SUITE_P(Desktops, ComparisonE2E, OnBothDesktops(Program::Usb), WalkName);
INSTANTIATE_TEST_SUITE_P(UsbDesktops, ComparisonPensE2E, OnBothDesktops(Program::Usb), WalkName);
INSTANTIATE_TEST_SUITE_P(WifiDesktops, ComparisonPensE2E, OnBothDesktops(Program::Wifi), WalkName);

} // namespace
