// The real program on a virtual screen with two demo cameras, used as a new user would:
// the wheel opens the comparison page, two panes get the cameras through their choosers,
// a third a picture through the file dialog, the fourth stays empty with its toolbar.
// The screenshot is kept for review. Every process the test starts is stopped by its pid.
#include "CommandIds.h"
#include "ComparisonPage.h"
#include "ProgramWalk.h"
#include "ScreenPixels.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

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
    ASSERT_FALSE(WheelSector(CommandIds::NavContrast).isEmpty());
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
            click(toolbarButton(pane, CommandIds::OpenVideo));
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
    ASSERT_TRUE(OpenPicture(pid, toolbarButton(2, CommandIds::OpenPicture), picturePath, env)) << "no file dialog";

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
    const QPoint mid = toolbarButton(3, CommandIds::OpenPicture);
    EXPECT_GT(Spread(screen, QRect(mid - QPoint(80, 25), QSize(160, 50))), 20);
}

INSTANTIATE_TEST_SUITE_P(Desktops, ComparisonE2E, OnBothDesktops(Program::Usb), WalkName);

} // namespace
