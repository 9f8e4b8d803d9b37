// The annotation palette shows what holds now, in both programs on openbox with and without a
// compositor: a button's balloon goes wherever the pointer rests off the buttons (the frame, a
// gap between rows, the collapse handle), for each of the sixteen buttons; the first drag on
// the picture after the shape pop-up opened closes the pop-up and draws the current shape; and
// a click on the desktop page leaves the palette and the wheel showing their present state,
// not the picture of them the page took when it came up; a tool shows chosen at its click; a tool that brings up the drawing layer
// leaves the palette over it, and so does any input the layer takes. Judged from the screen and the program's windows; screenshots kept
// in LUMARO_SHOT_DIR. Every process is stopped by its pid.

#include "CommandIds.h"
#include "ComparisonPanes.h"
#include "LivePicture.h"
#include "PaletteButton.h"
#include "ProgramWalk.h"
#include "ScreenPixels.h"

#include <QImage>

#include <functional>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

// The balloon's own white: the palette's skin and the page under its strip have none so pure.
bool BalloonWhite(QColor c) { return c.red() == 255 && c.green() == 255 && c.blue() == 255; }

// The shape pen's blue.
bool ShapeBlue(QColor c) { return c.blue() > 180 && c.red() < 80 && c.green() < 80; }

bool IsShapePopup(const QRect &g) { return g.width() > 200 && g.width() < 300 && g.height() > 90 && g.height() < 140; }

QString At(QPoint p) { return QStringLiteral("%1,%2").arg(p.x()).arg(p.y()); }

class PaletteStateE2E : public ProgramWalk
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramWalk::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartWifiProgramsCamera());
        PaintDesktop();
        // The white of a view still waiting for its first picture would pass for a balloon's.
        ASSERT_NO_FATAL_FAILURE(LaunchToLivePicture(QStringLiteral("palette-state")));
    }

    // The screen now; kept under the walk's and the pass's name where screenshots are kept.
    QImage Shot(const QString &name)
    {
        return WalkShot(QStringLiteral("palette-state"), name);
    }

    void MoveTo(QPoint p) { Xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())}, env); }

    // The pointer rests on `p`: a move there, and one pixel on, so that a move lands inside.
    void RestOn(QPoint p)
    {
        Xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()), QStringLiteral("sleep"),
                 QStringLiteral("0.05"), QStringLiteral("mousemove"), QString::number(p.x() + 1),
                 QString::number(p.y() + 1)},
                env);
    }

    // True once `held` holds for two screenshots in a row, within `bound`.
    bool Settles(const std::function<bool(const QImage &)> &held, const QString &name, std::chrono::milliseconds bound)
    {
        int inARow = 0;
        return Poll([&] { return (inARow = held(Shot(name)) ? inARow + 1 : 0) >= 2; }, bound);
    }

    // The screen once `area` stayed the same over three screenshots in a row (within 20 s); a null
    // image when it did not.
    QImage Unchanging(const QRect &area, const QString &name)
    {
        QImage last = Shot(name);
        const bool steady = Settles(
            [&](const QImage &shot) {
                const bool same = ChangedSamples(last, shot, area) == 0;
                last = shot;
                return same;
            },
            name, 20s);
        return steady ? last : QImage();
    }

    // A sector of the wheel, clicked once: `shown` holds.
    bool Sector(int uID, const std::function<bool()> &shown)
    {
        Click(windows.wheel.topLeft() + WheelSector(uID).center(), env);
        return Poll(shown, 20s);
    }

    // The desktop page, opened from the wheel; `bars` the palette and the wheel together.
    void OpenDesktopPage(QRect &bars)
    {
        ASSERT_TRUE(Sector(CommandIds::NavDesktop, [&] { return !WindowIds(pid, env).contains(windows.mainId); }))
            << "the desktop page did not open";
        ASSERT_TRUE(Poll([&] { return !(palette = FindWindow(pid, IsPalette, env)).first.isEmpty(); }, 10s))
            << "no palette on the desktop page";
        bars = palette.second.united(windows.wheel);
    }

    // A click on the first (red) or second (green) pen with no move over the palette before it
    // that could raise the palette, then a stroke across `area` from its corner in six `step`s:
    // the pixels of that pen's colour and of the other pen's colour there once either shows.
    std::pair<int, int> PenStroke(bool second, const QRect &area, QPoint step, const QString &name)
    {
        const QPoint pen = *PaletteButton(palette.second, second ? CommandIds::MarkPen2 : CommandIds::MarkPen1);
        Xdotool({QStringLiteral("mousemove"), QString::number(pen.x()), QString::number(pen.y()), QStringLiteral("click"),
                 QStringLiteral("1")},
                env);
        QStringList stroke{QStringLiteral("mousemove"), QString::number(area.left() + 10), QString::number(area.top() + 10),
                           QStringLiteral("mousedown"), QStringLiteral("1")};
        for (int n = 1; n <= 6; ++n)
            stroke << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mousemove")
                   << QString::number(area.left() + 10 + step.x() * n) << QString::number(area.top() + 10 + step.y() * n);
        stroke << QStringLiteral("mouseup") << QStringLiteral("1");
        Xdotool(stroke, env);
        const auto red = [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
        const auto green = [](QColor c) { return c.green() > 200 && c.red() < 60 && c.blue() < 60; };
        int want = 0, other = 0;
        Poll(
            [&] {
                const QImage shot = Shot(name);
                want = second ? CountPixels(shot, area, green) : CountPixels(shot, area, red);
                other = second ? CountPixels(shot, area, red) : CountPixels(shot, area, green);
                return want > 200 || other > 200;
            },
            10s);
        return {want, other};
    }
};

TEST_P(PaletteStateE2E, ABalloonGoesWhereverThePointerRestsOffTheButtons)
{
    const QRect p = palette.second;
    const auto select = PaletteButton(p, CommandIds::MarkSelect);
    ASSERT_TRUE(select.has_value());
    // Places on no button: the frame's top edge, the gap between the first two rows, the
    // collapse handle halfway down the frame's left edge.
    const std::pair<const char *, QPoint> rests[] = {
        {"frame", QPoint(p.left() + 100 + (p.width() - 100) / 2, p.top() + 5)},
        {"gap", QPoint(select->x(), select->y() + 21)},
        {"handle", QPoint(p.left() + 107, p.top() + (p.height() - 2) / 2)},
    };
    const int before = CountPixels(Shot(QStringLiteral("before")), p, BalloonWhite);
    int n = 0;
    for (int uID = CommandIds::MarkSelect; uID <= CommandIds::MarkRedo; ++uID, ++n) {
        const auto button = PaletteButton(p, uID);
        ASSERT_TRUE(button.has_value()) << uID;
        const auto &[where, rest] = rests[n % std::size(rests)];
        SCOPED_TRACE(testing::Message() << uID << " to the " << where << " at " << At(rest).toStdString());
        RestOn(*button);
        int white = before;
        ASSERT_TRUE(Poll([&] { return (white = CountPixels(Shot(QStringLiteral("shown")), p, BalloonWhite)) > before + 300; },
                         10s))
            << "no balloon: " << before << " white pixels before, " << white << " now";
        RestOn(rest);
        EXPECT_TRUE(Settles([&](const QImage &shot) { return (white = CountPixels(shot, p, BalloonWhite)) < before + 100; },
                            QStringLiteral("gone"), 5s))
            << "the balloon stayed: " << before << " white pixels before, " << white << " now";
    }
}

TEST_P(PaletteStateE2E, TheFirstDragAfterTheShapePopupOpenedDrawsTheShape)
{
    const QRect box(windows.main.left() + 200, windows.main.top() + 200, 160, 130);
    const auto blueIn = [&](const QImage &shot) { return CountPixels(shot, box, ShapeBlue); };
    const int before = blueIn(Shot(QStringLiteral("shape-before")));

    Window shapes;
    ASSERT_TRUE(ClickPalette(palette, CommandIds::MarkShape, env));
    ASSERT_TRUE(Poll([&] { return !(shapes = FindWindow(pid, IsShapePopup, env)).first.isEmpty(); }, 10s))
        << "no shape pop-up at the first click";

    // Nothing chosen in the pop-up: the drag closes it and draws the rectangle it opened on.
    QStringList drag{QStringLiteral("mousemove"), QString::number(box.left() + 10), QString::number(box.top() + 10),
                     QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int step = 1; step <= 6; ++step)
        drag << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mousemove")
             << QString::number(box.left() + 10 + 22 * step) << QString::number(box.top() + 10 + 17 * step);
    drag << QStringLiteral("mouseup") << QStringLiteral("1");
    Xdotool(drag, env);
    int blue = before;
    EXPECT_TRUE(Poll([&] { return (blue = blueIn(Shot(QStringLiteral("shape-drawn")))) > before + 100; }, 10s))
        << "the first drag drew nothing: " << before << " blue pixels before, " << blue << " now";
    EXPECT_TRUE(Poll([&] { return !WindowIds(pid, env).contains(shapes.first); }, 10s)) << "the drag left the pop-up open";
}

TEST_P(PaletteStateE2E, AClickOnTheDesktopPageLeavesThePaletteAndTheWheelAsTheyAre)
{
    // The desktop page comes up with the select tool current and the wheel's sector under the
    // pointer: the page's picture of the desktop (without a compositor) holds them so.
    QRect bars;
    ASSERT_NO_FATAL_FAILURE(OpenDesktopPage(bars));

    // The first pen: the drawing layer comes up. Once the screen settled, a click on the second
    // pen, with no move before it that could raise the palette, reaches the palette and not the
    // layer over it: a drag on the desktop then draws in the second pen's green.
    ASSERT_TRUE(ClickPalette(palette, CommandIds::MarkPen1, env));
    ASSERT_FALSE(Unchanging(bars, QStringLiteral("pen-chosen")).isNull()) << "the palette and the wheel do not settle";
    const auto [green, red] = PenStroke(true, QRect(150, 430, 320, 140), QPoint(48, 18), QStringLiteral("pen2-stroke"));
    EXPECT_GT(green, 200) << "the click on the second pen went to the drawing layer over the palette: " << red
                          << " red pixels of the first pen drawn";

    // The pointer on the desktop: the palette shows the pen current, the wheel its page, no
    // balloon.
    const QPoint onDesktop(300, 300);
    RestOn(onDesktop);
    const QImage settled = Unchanging(bars, QStringLiteral("desktop-bars"));
    ASSERT_FALSE(settled.isNull()) << "the palette and the wheel do not settle";

    // A click where the pointer rests, no move after it.
    Xdotool({QStringLiteral("click"), QStringLiteral("1")}, env);
    int changed = 0;
    EXPECT_TRUE(Settles([&](const QImage &shot) { return (changed = ChangedSamples(settled, shot, bars)) < 10; },
                        QStringLiteral("desktop-click"), 10s))
        << changed << " samples of the palette and the wheel changed after the click";
}

// A click on a tool shows that tool chosen at once (its button on the blue square, the one before
// it not), with the pointer resting where it clicked: one row per tool that stays chosen, each
// clicked once, over the drawing layer the pens bring up.
TEST_P(PaletteStateE2E, AToolShowsChosenAtItsClick)
{
    QRect bars;
    ASSERT_NO_FATAL_FAILURE(OpenDesktopPage(bars));
    const auto square = [&](int uID) { return QRect(*PaletteButton(palette.second, uID) - QPoint(14, 14), QSize(28, 28)); };
    const auto chosen = [](QColor c) { return c.blue() > 120 && c.blue() > c.red() + 60 && c.red() < 90; };
    using namespace CommandIds;
    const int tools[] = {MarkPen1, MarkPen2, MarkPen3, MarkLaserLine, MarkEraser, MarkText, MarkSelect, MarkPen1};
    int before = MarkSelect;
    for (const int uID : tools) {
        SCOPED_TRACE(uID);
        ASSERT_TRUE(ClickPalette(palette, uID, env));
        int now = 0, old = 0;
        EXPECT_TRUE(Poll([&] {
            const QImage shot = Shot(QStringLiteral("chosen-%1").arg(uID));
            now = CountPixels(shot, square(uID), chosen);
            old = CountPixels(shot, square(before), chosen);
            return now > 100 && old < 30;
        }, 10s)) << "after the click: " << now << " chosen pixels on its button, " << old << " on " << before;
        before = uID;
    }
}

// Whatever input the drawing layer takes, the palette and the wheel end above it: a click on a
// pen with no move over the palette before it reaches the palette, and a stroke then draws in
// that pen's colour. One row per input the pointer can give (a tap comes to the layer as a press).
TEST_P(PaletteStateE2E, AnyInputOnTheDrawingLayerLeavesThePaletteAboveIt)
{
    QRect bars;
    ASSERT_NO_FATAL_FAILURE(OpenDesktopPage(bars));
    ASSERT_TRUE(ClickPalette(palette, CommandIds::MarkPen1, env));
    ASSERT_FALSE(Unchanging(bars, QStringLiteral("pen1-chosen")).isNull()) << "the palette and the wheel do not settle";

    const QPoint at(40, 720);
    const QString x = QString::number(at.x()), y = QString::number(at.y());
    const QPoint onWheel = windows.wheel.center();
    // Each input given at `at`: by xdotool, the double click by the X server's own clock.
    const auto tool = [&](const QStringList &args) {
        return [this, x, y, args] { Xdotool(QStringList{QStringLiteral("mousemove"), x, y} + args, env); };
    };
    const std::pair<const char *, std::function<void()>> inputs[] = {
        {"click", tool({QStringLiteral("click"), QStringLiteral("1")})},
        {"double-click", [&] { ASSERT_TRUE(DoubleClick(at, env)) << "the double click was not taken"; }},
        {"right-press", tool({QStringLiteral("click"), QStringLiteral("3")})},
        {"middle-press", tool({QStringLiteral("click"), QStringLiteral("2")})},
        {"release-outside", tool({QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
                                  QString::number(onWheel.x()), QString::number(onWheel.y()), QStringLiteral("mouseup"),
                                  QStringLiteral("1")})},
        {"wheel", tool({QStringLiteral("click"), QStringLiteral("4")})},
    };
    int n = 0;
    for (const auto &row : inputs) {
        const char *name = row.first;
        SCOPED_TRACE(name);
        // Each row draws with the other pen, in a place of its own.
        const bool green = n % 2 == 0;
        const QRect area(60 + (n % 2) * 330, 60 + (n / 2) * 150, 300, 110);
        ++n;
        ASSERT_NO_FATAL_FAILURE(row.second());
        ASSERT_FALSE(Unchanging(bars, QStringLiteral("%1-after").arg(QLatin1String(name))).isNull())
            << "the palette and the wheel do not settle";
        const auto [want, old] = PenStroke(green, area, QPoint(45, 15), QStringLiteral("%1-stroke").arg(QLatin1String(name)));
        EXPECT_GT(want, 200) << "the pen click went to the drawing layer over the palette: " << old
                             << " pixels of the old pen drawn";
    }
}

INSTANTIATE_TEST_SUITE_P(UsbDesktops, PaletteStateE2E, OnBothDesktops(Program::Usb), WalkName);
INSTANTIATE_TEST_SUITE_P(WifiDesktops, PaletteStateE2E, OnBothDesktops(Program::Wifi), WalkName);

} // namespace
