// The Wi-Fi program's annotation as a new user meets it: Lumaro_wifi, copied with its files
// beside a fresh HOME, on a private screen under a window manager (with and without a
// compositor), filming the simulated Wi-Fi camera on a free port. xdotool clicks the palette
// and its pop-ups and draws every mark type over the live picture, whose frame number moves
// on while a stroke is held; on the desktop page every mark goes over a small test window
// (xev), which the select tool's click then reaches; the marks show over the directory page
// too. Judged from screenshots, kept in
// LUMARO_SHOT_DIR. Every process started here is stopped by its pid.

#include "CommandIds.h"
#include "PaletteButton.h"
#include "ProgramWalk.h"
#include "ScreenPixels.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

constexpr int kSelect = CommandIds::MarkSelect, kPen1 = CommandIds::MarkPen1, kPen2 = CommandIds::MarkPen2,
              kPen3 = CommandIds::MarkPen3, kLaser = CommandIds::MarkLaserLine, kEraser = CommandIds::MarkEraser,
              kShape = CommandIds::MarkShape, kText = CommandIds::MarkText, kLineType = CommandIds::MarkLineType,
              kUndo = CommandIds::MarkUndo, kRedo = CommandIds::MarkRedo;

// The line style pop-up's rows, from the top: arrow, straight, dashed, wave, curve.
constexpr int kStraightRow = 1, kWaveRow = 3, kCurveRow = 4;

bool Red(QColor c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; }

// The bounding box of the pixels of a rectangle of the shot that match.
QRect Bounds(const QImage &shot, const QRect &r, const std::function<bool(QColor)> &match)
{
    QRect box;
    const QRect in = r & shot.rect();
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x)
            if (match(shot.pixelColor(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Pixels of a rectangle that differ clearly between two shots of the screen.
int Changed(const QImage &a, const QImage &b, const QRect &r)
{
    int n = 0;
    const QRect in = r & a.rect() & b.rect();
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            n += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 90;
        }
    return n;
}

// Pixels of a rectangle that are red in the second shot and were not in the first: the letters of
// a text, the same whether they stand in the open box (on its white) or as the mark it left.
int NewlyRed(const QImage &before, const QImage &now, const QRect &r)
{
    int n = 0;
    const QRect in = r & before.rect() & now.rect();
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x)
            n += Red(now.pixelColor(x, y)) && !Red(before.pixelColor(x, y));
    return n;
}

// One mark: how the palette chooses it and where it is drawn.
struct Mark
{
    const char *name;
    int button;   // palette button
    int shape;    // the shape pop-up's choice, 0 for none
    int styleRow; // the line style pop-up's row for the first pen, -1 for none
};

// What leaves a mark, cell by cell (the free stroke, the eraser over it, the laser line and
// the text are walked on their own).
const Mark kMarks[] = {
    {"arrow", kPen2, 0, -1},        {"dashed line", kPen3, 0, -1},      {"straight line", kPen1, 0, kStraightRow},
    {"wave line", kPen1, 0, kWaveRow}, {"rectangle", kShape, 202, -1},  {"ellipse", kShape, 201, -1},
    {"triangle", kShape, 203, -1},  {"star", kShape, 204, -1},          {"highlight", kShape, 205, -1},
};

class WifiAnnotationE2E : public ProgramWalk
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramWalk::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartCamera({QStringLiteral("--format"), QStringLiteral("jpeg")}));
        PaintDesktop();
        ASSERT_NO_FATAL_FAILURE(Launch());
        ASSERT_NO_FATAL_FAILURE(FindPalette());
    }

    // The screen now; kept under the pass's name where screenshots are kept.
    QImage Shot(const QString &name)
    {
        return WalkShot(QStringLiteral("annotation"), name);
    }

    bool ClickPalette(int uID) { return e2e::ClickPalette(palette, uID, env); }

    // A pop-up of the program that shows within a few seconds; an empty one when none does.
    Window WaitForPopup(const std::function<bool(const QRect &)> &fits)
    {
        Window w;
        Poll([&] { return !(w = FindWindow(pid, fits, env)).first.isEmpty(); }, 8s);
        return w;
    }

    // The palette's choice of a mark: its button, then a row or a shape of the pop-up. A choice
    // leaves its pop-up open; a press on the picture away from the marks (at `aside`) closes it
    // and draws nothing.
    void Choose(const Mark &m, QPoint aside)
    {
        ASSERT_TRUE(ClickPalette(m.button)) << m.name;
        Window open;
        if (m.styleRow >= 0) {
            ASSERT_TRUE(ClickPalette(kLineType));
            open = WaitForPopup([](const QRect &g) { return g.size() == QSize(190, 190); });
            ASSERT_FALSE(open.first.isEmpty()) << "no line style pop-up for the " << m.name;
            Click(open.second.topLeft() + QPoint(95, 23 + 36 * m.styleRow), env);
        }
        if (m.shape) {
            open = WaitForPopup(
                [](const QRect &g) { return g.width() > 200 && g.width() < 300 && g.height() > 90 && g.height() < 140; });
            ASSERT_FALSE(open.first.isEmpty()) << "no shape pop-up for the " << m.name;
            const auto at = ShapeButton(open.second, kShape, m.shape);
            ASSERT_TRUE(at.has_value()) << m.name;
            Click(*at, env);
        }
        if (open.first.isEmpty())
            return;
        Click(aside, env);
        ASSERT_TRUE(Poll([&] { return !WindowIds(pid, env).contains(open.first); }, 10s))
            << "the press on the picture left the pop-up of the " << m.name << " open";
    }

    // A press, moves in steps slow enough for the stroke filter, and a release unless held.
    void Drag(QPoint from, QPoint to, bool release = true)
    {
        QStringList args{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                         QStringLiteral("mousedown"), QStringLiteral("1")};
        for (int i = 1; i <= 6; ++i) {
            const QPoint p = from + (to - from) * i / 6 + QPoint(0, (i % 2) * 12);
            args << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mousemove")
                 << QString::number(p.x()) << QString::number(p.y());
        }
        if (release)
            args << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mouseup") << QStringLiteral("1");
        Xdotool(args, env);
    }

    // Every mark into the cells of a 3 x 4 grid over area, each judged against the screen
    // before it; the text into the last cell, then undo and redo of it.
    void DrawEveryMark(const QRect &area, const QString &surface)
    {
        const auto cell = [&](int i) {
            const int w = area.width() / 3, h = area.height() / 4;
            return QRect(area.x() + (i % 3) * w, area.y() + (i / 3) * h, w, h).adjusted(8, 8, -8, -8);
        };
        const auto drawIn = [&](const QRect &c, bool release = true) {
            Drag(c.topLeft() + QPoint(12, 10), c.bottomRight() - QPoint(12, 24), release);
        };
        // Left of the grid, still on the picture and far from the pop-ups and the wheel.
        const QPoint aside(area.left() - 15, area.center().y());
        // A mark leaves a few hundred changed pixels; a stroke of 5 pixels over 150 at least 300.
        constexpr int kMarked = 250;

        // The free stroke, then the eraser along the same way takes it back.
        Choose({"free stroke", kPen1, 0, kCurveRow}, aside);
        if (HasFatalFailure())
            return;
        drawIn(cell(0));
        ASSERT_TRUE(Poll([&] { return CountPixels(Shot(surface + QStringLiteral("-stroke")), cell(0), Red) > kMarked; }, 10s))
            << surface.toStdString() << ": no free stroke";
        const int stroke = CountPixels(Shot(surface + QStringLiteral("-stroke")), cell(0), Red);
        ASSERT_TRUE(ClickPalette(kEraser));
        drawIn(cell(0));
        EXPECT_TRUE(Poll([&] { return CountPixels(Shot(surface + QStringLiteral("-erased")), cell(0), Red) < stroke / 3; }, 10s))
            << surface.toStdString() << ": the eraser left " << CountPixels(Shot(surface + QStringLiteral("-erased")), cell(0), Red)
            << " of " << stroke << " stroke pixels";

        int i = 1;
        for (const Mark &m : kMarks) {
            Choose(m, aside);
            if (HasFatalFailure())
                return;
            const QImage before = Shot(surface + QStringLiteral("-before"));
            drawIn(cell(i));
            EXPECT_TRUE(Poll([&] { return Changed(before, Shot(surface + QStringLiteral("-mark")), cell(i)) > kMarked; }, 10s))
                << surface.toStdString() << ": no " << m.name;
            // Only the highlight fills its box: the outlines are other marks.
            const QRect box(cell(i).topLeft() + QPoint(16, 14), cell(i).bottomRight() - QPoint(16, 28));
            const int inBox = Changed(before, Shot(surface + QStringLiteral("-mark")), box);
            EXPECT_EQ(inBox > box.width() * box.height() / 2, m.shape == 205)
                << surface.toStdString() << ": the " << m.name << " changed " << inBox << " of " << box.width() * box.height();
            ++i;
        }

        // The laser line shows while drawn only.
        ASSERT_TRUE(ClickPalette(kLaser));
        const QImage beforeLaser = Shot(surface + QStringLiteral("-before"));
        drawIn(cell(i), false);
        EXPECT_TRUE(Poll([&] { return Changed(beforeLaser, Shot(surface + QStringLiteral("-laser")), cell(i)) > kMarked; }, 10s))
            << surface.toStdString() << ": no laser line while drawn";
        Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}, env);
        EXPECT_TRUE(Poll([&] { return Changed(beforeLaser, Shot(surface + QStringLiteral("-laser-gone")), cell(i)) < 40; }, 10s))
            << surface.toStdString() << ": the laser line stayed";
        ++i;

        // Text: a click opens the box; the user clicks into it until it takes the keyboard
        // (a box may open without it), types, and the next tool commits the text.
        ASSERT_TRUE(ClickPalette(kText));
        const QRect textCell = cell(i);
        const QImage beforeText = Shot(surface + QStringLiteral("-before"));
        EXPECT_TRUE(TypeIntoNewBox(
            pid, textCell.topLeft() + QPoint(12, 12), QStringLiteral("Hi"),
            [&] { return CountPixels(Shot(surface + QStringLiteral("-typing")), textCell, Red) > 30; }, env, 3))
            << surface.toStdString() << ": the typed text does not show";
        // The box holds the keyboard: the next tool closes it and leaves its text as a mark. The
        // mark is judged once the box is gone (a shot taken before shows the box's white under
        // the letters), by its letters.
        const QString textBox = FocusedWindow(env);
        ASSERT_TRUE(ClickPalette(kPen1));
        EXPECT_TRUE(Poll([&] { return !WindowIds(pid, env).contains(textBox); }, 10s))
            << surface.toStdString() << ": the next tool left the text box open";
        int text = 0;
        EXPECT_TRUE(Poll([&] { return (text = NewlyRed(beforeText, Shot(surface + QStringLiteral("-text")), textCell)) > 30; }, 10s))
            << surface.toStdString() << ": no text mark";

        // Undo takes the text back, redo brings it again.
        int now = 0;
        ASSERT_TRUE(ClickPalette(kUndo));
        EXPECT_TRUE(Poll([&] { return (now = NewlyRed(beforeText, Shot(surface + QStringLiteral("-undone")), textCell)) < text / 3; }, 10s))
            << surface.toStdString() << ": undo left the text (" << now << " of " << text << " red pixels)";
        ASSERT_TRUE(ClickPalette(kRedo));
        EXPECT_TRUE(Poll([&] { return (now = NewlyRed(beforeText, Shot(surface + QStringLiteral("-redone")), textCell)) > text / 2; }, 10s))
            << surface.toStdString() << ": redo brought no text (" << now << " of " << text << " red pixels)";
        Shot(surface);
    }

};

TEST_P(WifiAnnotationE2E, EveryMarkOverTheMovingPictureAndOverAnotherWindow)
{
    // The live picture: its red corner patch gives its top and size (the view may crop the
    // picture's sides, never its top); the view centres it.
    QRect red;
    ASSERT_TRUE(Poll(
        [&] {
            const QImage shot = Shot(QStringLiteral("start"));
            red = Bounds(shot, QRect(windows.main.topLeft(), windows.main.size() / 2), Red);
            return red.height() > 20 && red.width() > 10;
        },
        60s))
        << "no live picture";
    // The camera writes its frame number in a white box at the top middle, a sixteenth of the
    // picture high, a fortieth below the top; the patches are a twelfth of it.
    const int height = red.height() * 12;
    const QRect counter(windows.main.center().x() - height / 4 - 4, red.top() + height / 40 - 3, height / 2 + 8,
                        height / 16 + 6);
    const int pictureBottom = std::min(red.top() + height, windows.main.bottom() - 75);
    // Left of the palette's pop-ups, below the frame number.
    const QRect live(red.left() + 30, counter.bottom() + 15, 560, pictureBottom - counter.bottom() - 30);

    // A stroke held: the frame number moves on under the pen, and the stroke stays after release.
    ASSERT_TRUE(ClickPalette(kPen1));
    const QImage held = Shot(QStringLiteral("live-pressed"));
    const QPoint from = live.topLeft() + QPoint(20, 20);
    Xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()), QStringLiteral("mousedown"),
             QStringLiteral("1"), QStringLiteral("mousemove"), QString::number(from.x() + 40), QString::number(from.y() + 10)},
            env);
    const QImage atPress = Shot(QStringLiteral("live-held"));
    EXPECT_TRUE(Poll([&] { return Changed(atPress, Shot(QStringLiteral("live-held-later")), counter) > 20; }, 20s))
        << "the frame number stood still during a held stroke";
    Xdotool({QStringLiteral("mousemove"), QString::number(from.x() + 120), QString::number(from.y() + 30),
             QStringLiteral("sleep"), QStringLiteral("0.1"), QStringLiteral("mouseup"), QStringLiteral("1")},
            env);
    const QRect strokeBox = QRect(from, from + QPoint(120, 30)).adjusted(-8, -8, 8, 8);
    EXPECT_TRUE(Poll([&] { return CountPixels(Shot(QStringLiteral("live-released")), strokeBox, Red)
                                  > CountPixels(held, strokeBox, Red) + 200; }, 10s))
        << "no stroke after the release";

    DrawEveryMark(live.adjusted(0, 60, 0, 0), QStringLiteral("live"));
    if (HasFatalFailure())
        return;

    // The desktop page: a small window under the marks, which takes no click while a tool
    // draws and the select tool's click once the marks stay.
    QProcess *target = procs.start(QStringLiteral("stdbuf"),
                                   {QStringLiteral("-oL"), QStringLiteral("xev"), QStringLiteral("-geometry"),
                                    QStringLiteral("240x150+260+330"), QStringLiteral("-event"), QStringLiteral("button")},
                                   env);
    ASSERT_NE(target, nullptr);
    QByteArray said;
    const auto presses = [&] {
        target->waitForReadyRead(100);
        said += target->readAllStandardOutput();
        return said.count("ButtonPress");
    };
    // xev names its window, not its pid.
    QString xev;
    ASSERT_TRUE(Poll([&] {
        xev = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                       QStringLiteral("^Event Tester$")}, env).section(QLatin1Char('\n'), 0, 0).trimmed();
        return !xev.isEmpty();
    }, 20s)) << "no test window";
    // The wheel's desktop sector, again should a loaded machine lose the click: the live
    // picture goes from the screen.
    bool desktop = false;
    for (int attempt = 0; attempt < 3 && !desktop; ++attempt) {
        Click(windows.wheel.topLeft() + QPoint(44, 120), env);
        desktop = Poll([&] { return CountPixels(Shot(QStringLiteral("desktop-start")), red, Red) < red.width() * red.height() / 4; }, 10s);
    }
    ASSERT_TRUE(desktop) << "the desktop page did not open";
    ASSERT_TRUE(Poll([&] { return !(palette = FindWindow(pid, IsPalette, env)).first.isEmpty(); }, 10s))
        << "no palette on the desktop page";
    const QRect below = AbsoluteGeometry(xev, env);
    DrawEveryMark(QRect(40, 60, 560, 620), QStringLiteral("desktop"));
    if (HasFatalFailure())
        return;
    EXPECT_EQ(presses(), 0) << "the test window took a press while a tool drew";

    // The select tool: the click reaches the window below; with a compositor the marks stay
    // (without one the input layer, which shows them, gives way).
    const QImage marked = Shot(QStringLiteral("desktop-marked"));
    ASSERT_TRUE(ClickPalette(kSelect));
    for (int attempt = 0; attempt < 3 && presses() == 0; ++attempt) {
        Click(below.center() + QPoint(0, 40), env);
        Poll([&] { return presses() > 0; }, 3s);
    }
    EXPECT_GE(presses(), 1) << "the select tool's click did not reach the window below";
    const QImage selected = Shot(QStringLiteral("desktop-select"));
    // Above the test window, whose title changes with the click.
    const QRect marks(40, 60, 560, 250);
    if (Composited())
        EXPECT_LT(Changed(marked, selected, marks), 200) << "the marks went with the select tool";

    // The screen's marks lie over every page without marks of its own: over the directory page
    // (the wheel's folder sector, at its left) too, with the pen taken there (without a
    // compositor the input layer shows them, over its picture of the page).
    ASSERT_GT(CountPixels(marked, marks, Red), 250);
    Click(windows.wheel.topLeft() + QPoint(27, 78), env);
    ASSERT_TRUE(ClickPalette(kPen1));
    EXPECT_TRUE(Poll([&] { return CountPixels(Shot(QStringLiteral("directory")), marks, Red) > 250; }, 10s))
        << "the desktop page's marks do not show over the directory page";
}

INSTANTIATE_TEST_SUITE_P(Desktops, WifiAnnotationE2E, OnBothDesktops(Program::Wifi), WalkName);

} // namespace
