// Pens on the comparison page of either program on a virtual screen (the USB program's demo
// camera, the Wi-Fi program's simulated camera): a still scanned into one pane, a picture
// opened into another, strokes on both. The screenshots are kept for review. Every process the
// test starts is stopped by its pid.
#include "ComparisonPage.h"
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

INSTANTIATE_TEST_SUITE_P(UsbDesktops, ComparisonPensE2E, OnBothDesktops(Program::Usb), WalkName);
INSTANTIATE_TEST_SUITE_P(WifiDesktops, ComparisonPensE2E, OnBothDesktops(Program::Wifi), WalkName);

} // namespace
