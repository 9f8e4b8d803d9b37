// Two things a teacher meets on the annotation palette and the desktop page, in both programs on
// openbox with and without a compositor: the balloon of a palette button goes soon after the
// pointer has left the palette in a few steps, having passed another button on the way; and
// Ctrl+F after the pages were switched (video, then desktop) and a stroke was drawn takes both
// screen layers away, so the main window takes the next click. Judged from the screen and the
// program's windows; screenshots kept in LUMARO_SHOT_DIR. Every process is stopped by its pid.

#include "CommandIds.h"
#include "ComparisonPanes.h"
#include "LivePicture.h"
#include "PaletteButton.h"
#include "ProgramWalk.h"
#include "ScreenPixels.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

constexpr int kPen1 = CommandIds::MarkPen1, kLineWidth = CommandIds::MarkLineWidth;
constexpr int kNavVideo = CommandIds::NavVideo, kNavDesktop = CommandIds::NavDesktop;

// The balloon's own white: the picture under the palette's strip has none so pure.
bool BalloonWhite(QColor c) { return c.red() == 255 && c.green() == 255 && c.blue() == 255; }

bool Red(QColor c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; }

class PaletteAndScreenMarksE2E : public ProgramWalk
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramWalk::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartWifiProgramsCamera());
        PaintDesktop();
        // The white of a view still waiting for its first picture would pass for a balloon's.
        ASSERT_NO_FATAL_FAILURE(LaunchToLivePicture(QStringLiteral("palette-screen-marks")));
    }

    // The screen now; kept under the walk's and the pass's name where screenshots are kept.
    QImage Shot(const QString &name)
    {
        return WalkShot(QStringLiteral("palette-screen-marks"), name);
    }

    // A sector of the wheel, clicked again (at most three times) until `shown` holds.
    bool Sector(int uID, const std::function<bool()> &shown)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            Click(windows.wheel.topLeft() + WheelSector(uID).center(), env);
            if (Poll(shown, 10s))
                return true;
        }
        return false;
    }

    // The program's windows as large as the screen: the screen annotation's layers.
    int ScreenLayers()
    {
        int n = 0;
        for (const Window &w : VisibleWindows(pid, env))
            n += w.second.size() == QSize(1024, 768);
        return n;
    }
};

TEST_P(PaletteAndScreenMarksE2E, ABalloonGoesSoonAfterThePointerLeftThePaletteInSteps)
{
    const auto lineWidth = PaletteButton(palette.second, kLineWidth);
    ASSERT_TRUE(lineWidth.has_value());
    // The balloons stand above and left of the palette's lower right buttons, over its strip.
    const QRect balloons(palette.second.left() - 40, lineWidth->y() - 90, palette.second.width() + 40, 110);
    const int before = CountPixels(Shot(QStringLiteral("balloon-before")), balloons, BalloonWhite);

    // The pointer rests on the line width button until its balloon shows.
    Xdotool({QStringLiteral("mousemove"), QString::number(lineWidth->x()), QString::number(lineWidth->y()),
             QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("mousemove"),
             QString::number(lineWidth->x() + 1), QString::number(lineWidth->y() + 1)},
            env);
    int shown = before;
    ASSERT_TRUE(Poll([&] { return (shown = CountPixels(Shot(QStringLiteral("balloon-shown")), balloons, BalloonWhite)) > before + 800; },
                     10s))
        << "no balloon over the line width button: " << before << " white pixels before, " << shown << " now";

    // Off the palette in steps, resting on the line style button on the way for longer than
    // the balloon takes to notice the pointer has left its button.
    QStringList steps;
    for (const QPoint step : {QPoint(-14, 5), QPoint(-29, 13), QPoint(-89, 13), QPoint(-189, 13)})
        steps << QStringLiteral("mousemove") << QString::number(lineWidth->x() + step.x())
              << QString::number(lineWidth->y() + step.y()) << QStringLiteral("sleep") << QStringLiteral("0.3");
    Xdotool(steps, env);
    int now = shown;
    EXPECT_TRUE(Poll([&] { return (now = CountPixels(Shot(QStringLiteral("balloon-left")), balloons, BalloonWhite)) < before + 200; },
                     1500ms))
        << "a balloon stayed: " << before << " white pixels before, " << now << " now";
}

TEST_P(PaletteAndScreenMarksE2E, CtrlFAfterThePagesWereSwitchedTakesTheScreenLayersAway)
{
    const QRect strokeBox(300, 300, 360, 60);
    const int videoRed = CountPixels(Shot(QStringLiteral("video")), strokeBox, Red);
    // The video page again, then the desktop page: the main window goes, the desktop shows.
    ASSERT_TRUE(Sector(kNavVideo, [&] { return WindowIds(pid, env).contains(windows.mainId); }));
    ASSERT_TRUE(Sector(kNavDesktop, [&] { return !WindowIds(pid, env).contains(windows.mainId); }))
        << "the desktop page did not open";
    ASSERT_TRUE(Poll([&] { return !(palette = FindWindow(pid, IsPalette, env)).first.isEmpty(); }, 10s))
        << "no palette on the desktop page";

    // A stroke with the first pen.
    ASSERT_TRUE(ClickPalette(palette, kPen1, env));
    ASSERT_TRUE(Poll([&] { return ScreenLayers() > 0; }, 10s)) << "the pen put up no screen layer";
    QStringList drag{QStringLiteral("mousemove"), QString::number(strokeBox.left() + 20),
                     QString::number(strokeBox.top() + 20), QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int i = 1; i <= 6; ++i)
        drag << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mousemove")
             << QString::number(strokeBox.left() + 20 + 50 * i) << QString::number(strokeBox.top() + 20 + 8 * (i % 2));
    drag << QStringLiteral("mouseup") << QStringLiteral("1");
    Xdotool(drag, env);
    ASSERT_TRUE(Poll([&] { return CountPixels(Shot(QStringLiteral("stroke")), strokeBox, Red) > videoRed + 200; }, 10s))
        << "no stroke";

    // Ctrl+F: the main window comes back and no layer of the screen annotation stays up.
    Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+f")}, env);
    EXPECT_TRUE(Poll([&] { return WindowIds(pid, env).contains(windows.mainId); }, 10s)) << "no main window";
    EXPECT_TRUE(Poll([&] { return ScreenLayers() == 0; }, 10s))
        << ScreenLayers() << " screen layers stayed up after Ctrl+F";
    // The main window's own area, left of the palette and above the wheel, takes the next click.
    const QPoint inMain(windows.main.left() + 200, windows.main.top() + 200);
    EXPECT_TRUE(Poll([&] { return OnTopAt(windows.mainId, inMain, env); }, 10s))
        << "something lies over the main window";
    EXPECT_LT(CountPixels(Shot(QStringLiteral("ctrl-f")), strokeBox, Red), videoRed + 50)
        << "the stroke stayed over the main window";
}

INSTANTIATE_TEST_SUITE_P(UsbDesktops, PaletteAndScreenMarksE2E, OnBothDesktops(Program::Usb), WalkName);
INSTANTIATE_TEST_SUITE_P(WifiDesktops, PaletteAndScreenMarksE2E, OnBothDesktops(Program::Wifi), WalkName);

} // namespace
