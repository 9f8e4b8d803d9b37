// Pens on the comparison page of either program on a virtual screen (the USB program's demo
// camera, the Wi-Fi program's simulated camera): a still scanned into one pane, a picture
// opened into another, strokes on both. The screenshots are kept for review. Every process the
// test starts is stopped by its pid.
#include "ComparisonPage.h"
#include "LivePicture.h"
#include "ProgramWalk.h"
#include "ScreenPixels.h"

#include <QImage>

#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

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
    // A scan takes the camera's next frame: the camera is live before the page is opened, or
    // on a loaded machine the press can come before its first frame and scan nothing.
    ASSERT_TRUE(WaitForLivePicture(main, box->ShotPath(QStringLiteral("pens-live.png")), env, 60s))
        << "no camera picture";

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

// The comparison toolbar's collapse handle after the two-pane and then the four-pane button:
// the panes the second layout adds must not cover it, so a press folds the bar and a second
// one brings it back.
TEST_P(ComparisonPensE2E, TheToolbarsHandleFoldsTheBarAfterTheTwoAndTheFourPaneButtons)
{
    ASSERT_NO_FATAL_FAILURE(Launch());
    const QRect main = windows.main;
    ASSERT_EQ(main.width(), 1024);
    ASSERT_TRUE(OpenComparisonPage(*box, windows, env)) << "no comparison page";
    auto grab = [&](const char *name) { return WalkShot(QStringLiteral("comparison-pens"), QLatin1String(name)); };
    // At scale 1 the bar is the page's bottom 70 pixels, its buttons 40 wide about its middle
    // line; the two-pane button stands at 690 in the USB layout, at 735 in the Wi-Fi one.
    const int barTop = main.height() - 70;
    const QPoint two = main.topLeft() + QPoint((Wifi() ? 735 : 690) + 20, barTop + 35);
    const QPoint four = main.topLeft() + QPoint(780 + 20, barTop + 35);
    // The handle (60 x 20) at four fifths of the bar, its top edge on the bar's; folded, the
    // bar keeps 10 pixels at the screen's bottom.
    const QPoint handle = main.topLeft() + QPoint(main.width() * 4 / 5 + 29, barTop + 12);
    const QPoint foldedHandle = main.topLeft() + QPoint(main.width() * 4 / 5 + 29, main.height() - 3);
    const QRect buttons = QRect(main.topLeft() + QPoint(200, barTop + 15), QSize(600, 40));
    // The pointer off the bar, and the bar and the balloons above it at rest: a button's balloon
    // would take the press meant for the handle.
    const QRect aboveAndBar = QRect(main.topLeft() + QPoint(0, barTop - 60), QSize(main.width(), 130));
    const auto settled = [&](const char *name) {
        const QPoint away = main.topLeft() + QPoint(main.width() / 4, main.height() / 3);
        Xdotool({QStringLiteral("mousemove"), QString::number(away.x()), QString::number(away.y())}, env);
        QImage last = grab(name);
        Poll(
            [&] {
                const QImage now = grab(name);
                const bool still = ChangedPercent(last, now, aboveAndBar) == 0;
                last = now;
                return still;
            },
            10s);
        return last;
    };

    Click(two, env);
    settled("handle-two-panes");
    Click(four, env);
    const QImage open = settled("handle-four-panes");
    Click(handle, env);
    EXPECT_TRUE(Poll([&] { return ChangedPercent(open, grab("handle-folded"), buttons) > 50; }, 10s))
        << "the handle did not fold the bar";
    Click(foldedHandle, env);
    EXPECT_TRUE(Poll([&] { return ChangedPercent(open, grab("handle-unfolded"), buttons) < 10; }, 10s))
        << "the folded handle did not bring the bar back";
}

INSTANTIATE_TEST_SUITE_P(UsbDesktops, ComparisonPensE2E, OnBothDesktops(Program::Usb), WalkName);
INSTANTIATE_TEST_SUITE_P(WifiDesktops, ComparisonPensE2E, OnBothDesktops(Program::Wifi), WalkName);

} // namespace
