// The real program on a teacher's desktop (openbox, with and without a compositor): the parts
// of the wheel and the palette that paint nothing show the page and let clicks through. The
// strip left of the palette, the wheel's corners, the palette's own corners and its lower
// edge, the exit confirmation's corners, the colours of the palette's pop-up under that strip,
// a stroke started there, the pentagram, the snapshot button after the palette was collapsed
// and restored, the bottom bar's tip above its button, no black on the video, comparison and
// desktop pages, and the desktop page's strokes over the directory page too. Every process
// the test starts is stopped by its pid.
#include "BottomBarButton.h"
#include "CommandIds.h"
#include "ComparisonPanes.h"
#include "LivePicture.h"
#include "ProgramWalk.h"
#include "ScreenPixels.h"

#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

bool PureBlack(QColor c)
{
    return c.red() == 0 && c.green() == 0 && c.blue() == 0;
}

bool Dark(QColor c)
{
    return c.red() < 50 && c.green() < 50 && c.blue() < 50;
}

using DesktopShapesE2E = ProgramWalk;

TEST_P(DesktopShapesE2E, InvisiblePartsShowThePageAndLetClicksThrough)
{
    PaintDesktop();
    ASSERT_NO_FATAL_FAILURE(LaunchToLivePicture(QStringLiteral("shapes")));
    const ProgramWindows &found = windows;
    const QRect wheel = found.wheel;
    // The wheel's window as the X server has it now: after the desktop page's strokes the
    // window the wheel's frame holds is no longer the one found at the start.
    const auto WheelId = [&] { return FindWindow(pid, IsWheel, env).first; };
    const QPoint p = palette.second.topLeft();
    auto grab = [&](const char *name) { return WalkShot(QStringLiteral("shapes"), QString::fromLatin1(name)); };

    // Nothing pure black where the page shows beside the palette's frame and the wheel's circle,
    // nor in a sample of the page itself.
    const QRect strip(p.x() + 4, p.y() + 4, 92, palette.second.height() - 8);
    // The palette's frame: its rounded corners and its lower edge show the page where they
    // paint nothing.
    const QRect frame = palette.second.adjusted(100, 0, 0, 0);
    auto cornersAndLowerEdge = [](const QRect &r) {
        const int c = 8;
        return std::vector<QRect>{QRect(r.topLeft(), QSize(c, c)), QRect(r.right() - c + 1, r.top(), c, c),
                                  QRect(r.left(), r.bottom() - c + 1, c, c),
                                  QRect(r.right() - c + 1, r.bottom() - c + 1, c, c),
                                  QRect(r.left(), r.bottom() - 2, r.width(), 3)};
    };
    auto noBlack = [&](const char *name, const QRect &page) {
        SCOPED_TRACE(name);
        const QImage shot = grab(name);
        ASSERT_EQ(shot.width(), 1024);
        EXPECT_EQ(CountPixels(shot, strip, PureBlack), 0) << "beside the palette";
        for (const QRect &r : cornersAndLowerEdge(frame))
            EXPECT_EQ(CountPixels(shot, r, PureBlack), 0) << "palette edge " << r.x() << "," << r.y();
        const int c = 14;
        for (const QPoint corner : {wheel.topLeft(), QPoint(wheel.right() - c, wheel.top()),
                                    QPoint(wheel.left(), wheel.bottom() - c), QPoint(wheel.right() - c, wheel.bottom() - c)})
            EXPECT_EQ(CountPixels(shot, QRect(corner, QSize(c, c)), PureBlack), 0)
                << "wheel corner " << corner.x() << "," << corner.y();
        EXPECT_EQ(CountPixels(shot, page, PureBlack), 0) << "on the page";
    };
    noBlack("start", QRect());

    // The exit confirmation from the wheel: nothing black about its corners; "no" closes it.
    const auto isExitTip = [](const QRect &g) { return g.width() > 250 && g.width() < 400 && g.height() < 120; };
    Click(wheel.topLeft() + WheelSector(CommandIds::NavExit).center(), env);
    Window exitTip;
    ASSERT_TRUE(Poll([&] { return !(exitTip = FindWindow(pid, isExitTip, env)).first.isEmpty(); }, 10s))
        << "no exit confirmation";
    {
        const QImage shot = grab("exit-tip");
        for (const QRect &r : cornersAndLowerEdge(exitTip.second))
            EXPECT_EQ(CountPixels(shot, r, PureBlack), 0) << "exit confirmation edge " << r.x() << "," << r.y();
    }
    Click(exitTip.second.topLeft() + QPoint(185, 55), env);
    ASSERT_TRUE(Poll([&] { return FindWindow(pid, isExitTip, env).first.isEmpty(); }, 10s));

    // The bottom bar's tip stands above its button, whole, on the screen.
    const auto snapButton = BottomBarButton(found.main, CommandIds::Scan);
    ASSERT_TRUE(snapButton.has_value());
    const QStringList beforeTip = WindowIds(pid, env);
    Xdotool({QStringLiteral("mousemove"), QString::number(snapButton->x()), QString::number(snapButton->y())}, env);
    Window tip;
    EXPECT_TRUE(Poll(
        [&] {
            tip = FindWindow(
                pid,
                [&](const QRect &g) { return g.height() < 100 && g.width() < 400 && g.bottom() < snapButton->y(); },
                env);
            return !tip.first.isEmpty() && !beforeTip.contains(tip.first);
        },
        10s))
        << "no tip above the snapshot button";
    EXPECT_TRUE(QRect(0, 0, 1024, 768).contains(tip.second));
    Xdotool({QStringLiteral("mousemove"), QString::number(512), QString::number(300)}, env);

    // A pen, then a colour from the colour pop-up (its right part lies under the palette's
    // strip): the palette's colour button shows the choice.
    auto pickColour = [&](QPoint pen, QPoint swatch, const std::function<bool(QColor)> &shown) {
        Click(p + pen, env);
        const auto findPopup = [&] {
            return FindWindow(
                pid,
                [](const QRect &g) { return g.width() > 150 && g.width() < 260 && g.height() > 60 && g.height() < 120; },
                env);
        };
        for (int attempt = 0; attempt < 3; ++attempt) {
            // The button of an open pop-up closes it: pressed only while none is open.
            Window popup = findPopup();
            if (popup.first.isEmpty()) {
                Click(p + QPoint(133, 204), env);
                Poll([&] { return !(popup = findPopup()).first.isEmpty(); }, 3s);
            }
            if (popup.first.isEmpty())
                continue;
            Click(popup.second.topLeft() + swatch, env);
            if (Poll([&] { return shown(grab("colour").pixelColor(p + QPoint(133, 204))); }, 3s))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(pickColour(QPoint(173, 36), QPoint(166, 63), Dark)) << "the black swatch took no click";

    // A stroke that starts in the strip draws.
    const QPoint from = p + QPoint(50, 120);
    const QRect middle(from.x() - 100, from.y() - 10, 40, 20);
    const int before = CountPixels(grab("before-stroke"), middle, Dark);
    auto stroke = [&](QPoint start, int dx) {
        Xdotool({QStringLiteral("mousemove"), QString::number(start.x()), QString::number(start.y()),
                 QStringLiteral("mousedown"), QStringLiteral("1")},
                env);
        for (int step = 1; step <= 8; ++step)
            Xdotool({QStringLiteral("mousemove"), QString::number(start.x() + dx * step), QString::number(start.y())}, env);
        Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}, env);
    };
    stroke(from, -20);
    EXPECT_TRUE(Poll([&] { return CountPixels(grab("stroke"), middle, Dark) > before + 10; }, 5s))
        << "no stroke beside the palette";

    // The shape pop-up (its right part lies under the palette's strip). Opened and left unused,
    // the next drag on the picture closes it and draws the shape it opened on, the rectangle;
    // after the pentagram is chosen there the pop-up stays open, the shape button shows the
    // star, and the next drag closes the pop-up and draws a star in the shape pen's blue.
    // Opened again and left unused, the next drag draws a star again.
    const QPoint shapeButton = p + QPoint(133, 162);
    const auto isShapes = [](const QRect &g) { return g.width() > 200 && g.width() < 300 && g.height() > 90 && g.height() < 140; };
    const auto openShapes = [&] {
        Window shapes;
        for (int attempt = 0; attempt < 3 && shapes.first.isEmpty(); ++attempt) {
            if (FindWindow(pid, isShapes, env).first.isEmpty())
                Click(shapeButton, env);
            Poll([&] { return !(shapes = FindWindow(pid, isShapes, env)).first.isEmpty(); }, 5s);
        }
        return shapes;
    };
    const auto blue = [](QColor c) { return c.blue() > 180 && c.red() < 80 && c.green() < 80; };
    // A press on the picture, then the drag once the press has closed the open pop-up `popup`:
    // until then the pop-up holds the pointer and the moves would go to it, as a teacher's
    // would on a loaded machine.
    const auto drag = [&](const QRect &box, const QString &popup) {
        Xdotool({QStringLiteral("mousemove"), QString::number(box.left() + 10), QString::number(box.top() + 10),
                 QStringLiteral("mousedown"), QStringLiteral("1")},
                env);
        Poll([&] { return !WindowIds(pid, env).contains(popup); }, 10s);
        for (int step = 1; step <= 6; ++step)
            Xdotool({QStringLiteral("mousemove"), QString::number(box.left() + 10 + 20 * step),
                     QString::number(box.top() + 10 + 16 * step)},
                    env);
        Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}, env);
    };
    const QRect rectangleBox(120, 450, 140, 120);
    const QRect starBox(300, 250, 140, 120);
    const QRect lastBox(300, 450, 140, 120);
    const QImage beforeShapes = grab("before-star");
    const auto blueIn = [&](const QImage &shot, const QRect &box) {
        return CountPixels(shot, box, blue) - CountPixels(beforeShapes, box, blue);
    };
    // A star leaves the corner where the drag started empty; the rectangle passes through it.
    const auto startCorner = [](const QRect &box) { return QRect(box.topLeft() + QPoint(6, 6), QSize(24, 8)); };
    Window shapes = openShapes();
    ASSERT_FALSE(shapes.first.isEmpty()) << "no shape pop-up";
    drag(rectangleBox, shapes.first);
    ASSERT_TRUE(Poll([&] { return !WindowIds(pid, env).contains(shapes.first); }, 10s))
        << "the press on the picture left the unused shape pop-up open";
    EXPECT_TRUE(Poll([&] { return blueIn(grab("rectangle"), rectangleBox) > 50; }, 5s))
        << "the first drag after the pop-up opened drew nothing";
    EXPECT_GT(blueIn(grab("rectangle"), startCorner(rectangleBox)), 0) << "no rectangle";

    shapes = openShapes();
    ASSERT_FALSE(shapes.first.isEmpty()) << "no shape pop-up the second time";
    const QRect shapeButtonRect(shapeButton - QPoint(16, 16), QSize(32, 32));
    const auto changedPixels = [&](const QImage &was, const QImage &now, const QRect &r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += std::abs(qGray(was.pixel(x, y)) - qGray(now.pixel(x, y))) > 40;
        return n;
    };
    // The pointer leaves the shape button for the pop-up's frame below its buttons; the button
    // is taken once its hover look and tip have gone (two grabs alike).
    Xdotool({QStringLiteral("mousemove"), QString::number(shapes.second.left() + 120),
             QString::number(shapes.second.top() + 104)},
            env);
    QImage rectangleShown = grab("button-rectangle");
    ASSERT_TRUE(Poll([&] {
        const QImage now = grab("button-rectangle");
        const bool still = changedPixels(rectangleShown, now, shapeButtonRect.adjusted(-60, -30, 30, 30)) == 0;
        rectangleShown = now;
        return still;
    }, 5s)) << "the shape button does not settle";
    Click(shapes.second.topLeft() + QPoint(160, 75), env);
    EXPECT_TRUE(Poll([&] { return changedPixels(rectangleShown, grab("button-star"), shapeButtonRect) > 20; }, 5s))
        << "the shape button does not show the chosen shape";
    EXPECT_TRUE(WindowIds(pid, env).contains(shapes.first)) << "the choice closed the shape pop-up";
    drag(starBox, shapes.first);
    EXPECT_TRUE(Poll([&] { return blueIn(grab("star"), starBox) > 50; }, 5s))
        << "the press after the choice drew nothing";
    EXPECT_TRUE(Poll([&] { return !WindowIds(pid, env).contains(shapes.first); }, 10s))
        << "the press on the picture left the shape pop-up open";
    EXPECT_LE(blueIn(grab("star"), startCorner(starBox)), 0) << "no star: the pentagram took no click";

    // Opened again and left unused: the next drag closes it and draws the star.
    shapes = openShapes();
    ASSERT_FALSE(shapes.first.isEmpty()) << "no shape pop-up the third time";
    drag(lastBox, shapes.first);
    ASSERT_TRUE(Poll([&] { return !WindowIds(pid, env).contains(shapes.first); }, 10s))
        << "the press on the picture left the unused shape pop-up open";
    EXPECT_TRUE(Poll([&] { return blueIn(grab("last-star"), lastBox) > 50; }, 5s))
        << "the first drag after the pop-up opened again drew nothing";
    EXPECT_LE(blueIn(grab("last-star"), startCorner(lastBox)), 0) << "not the star";

    // Collapse and restore the palette (the wheel follows), then the snapshot button under
    // where the wheel's window once reached.
    Click(p + QPoint(133, 36), env); // back to the select tool
    Click(p + QPoint(108, 182), env);
    Window collapsed;
    ASSERT_TRUE(Poll([&] { return !(collapsed = FindWindow(pid, [](const QRect &g) { return g.width() < 150 && g.height() > 300; }, env)).first.isEmpty(); }, 10s));
    Click(collapsed.second.topLeft() + QPoint(106, 182), env);
    ASSERT_TRUE(Poll([&] { return !FindWindow(pid, IsPalette, env).first.isEmpty(); }, 10s));
    const auto snap = snapButton;
    const QStringList old = Pictures(box->home);
    bool saved = false;
    for (int attempt = 0; attempt < 2 && !saved; ++attempt) {
        Click(*snap, env);
        saved = Poll(
            [&] {
                for (const QString &f : Pictures(box->home))
                    if (!old.contains(f) && QImageReader(f).canRead())
                        return true;
                return false;
            },
            15s);
    }
    EXPECT_TRUE(saved) << "the snapshot click was lost";

    // The comparison page, then the desktop page: nothing black beside the palette and the
    // wheel, nor on the page.
    // The comparison page shows once the camera picture has left most of its sample (left of
    // the page on the picture, an empty pane's white there); the desktop page once the plain
    // desktop (its colour, or the compositor's grey) has replaced most of a sample of the
    // comparison page.
    const QRect comparisonSample(100, 400, 150, 80);
    const QImage videoPage = grab("comparison");
    EXPECT_TRUE(ClickOnTop(WheelId(), wheel.topLeft() + QPoint(110, 34), env)) << "the wheel is covered";
    EXPECT_TRUE(Poll([&] { return ChangedPercent(videoPage, grab("comparison"), comparisonSample) > 15; }, 20s))
        << "no comparison page";
    noBlack("comparison", comparisonSample);
    const QRect desktopSample(200, 150, 300, 250);
    // A page sector of the wheel, clicked once the wheel takes the click (a layer the last
    // stroke lifted may lie over it for a while); true once another look (for the desktop page:
    // the plain desktop) has replaced most of the sample of the page shown before.
    const auto toPage = [&](QPoint sector, const char *name, bool plain) {
        const QImage was = grab(name);
        if (!ClickOnTop(WheelId(), wheel.topLeft() + sector, env))
            return false;
        return Poll(
            [&] {
                const QImage shot = grab(name);
                return (!plain || Spread(shot, desktopSample) < 8) && ChangedPercent(was, shot, desktopSample) > 50;
            },
            20s);
    };
    const auto toDesktopPage = [&](const char *name) { return toPage(QPoint(44, 120), name, true); };
    EXPECT_TRUE(toDesktopPage("desktop")) << "no desktop page";
    noBlack("desktop", desktopSample);

    // The desktop page: the palette and its pop-ups stay above the full-screen layers.
    const auto cyan = [](QColor c) { return c.red() < 60 && c.green() > 200 && c.blue() > 200; };
    EXPECT_TRUE(pickColour(QPoint(173, 36), QPoint(166, 23), cyan)) << "the cyan swatch on the desktop page took no click";

    // A stroke on the desktop, then the palette again (the window manager may lift the
    // clicked full-screen layer over the toolbars): the next stroke takes the new colour, and
    // the wheel still leads back to the video page.
    const QRect first(220, 470, 140, 20);
    const QRect second(220, 530, 140, 20);
    stroke(first.topLeft() + QPoint(0, 10), 20);
    EXPECT_TRUE(Poll([&] { return CountPixels(grab("desktop-stroke"), first, cyan) > 60; }, 5s))
        << "no cyan stroke on the desktop page";
    EXPECT_TRUE(pickColour(QPoint(173, 36), QPoint(166, 63), Dark)) << "the palette took no click after a stroke";
    stroke(second.topLeft() + QPoint(0, 10), 20);
    EXPECT_TRUE(Poll([&] { return CountPixels(grab("desktop-black"), second, Dark) > 60; }, 5s))
        << "the stroke after the palette click is not black";

    // The screen's strokes lie over every page without marks of its own: over the directory
    // page too, and back on the desktop page (without a compositor they show with a drawing
    // tool, the wheel having put the select tool back).
    // The pen once the page shows: a tool chosen sooner brings the layers up over the page
    // before.
    EXPECT_TRUE(toPage(WheelSector(CommandIds::NavFile).center(), "directory", false)) << "no directory page";
    Click(p + QPoint(173, 36), env);
    EXPECT_TRUE(Poll([&] { return CountPixels(grab("directory"), first, cyan) > 60; }, 10s))
        << "the desktop page's strokes do not show over the directory page";
    EXPECT_TRUE(toDesktopPage("desktop-again")) << "no desktop page after the directory page";
    Click(p + QPoint(173, 36), env);
    EXPECT_TRUE(Poll([&] { return CountPixels(grab("desktop-again"), first, cyan) > 60; }, 10s))
        << "the strokes did not come back with the desktop page";
    // The camera picture replaces the desktop in most of a sample of the page.
    const QRect sample(200, 150, 300, 100);
    const QImage desktopPage = grab("desktop-page");
    const auto leftDesktop = [&] {
        const QImage shot = grab("end");
        int same = 0;
        for (int y = sample.top(); y <= sample.bottom(); ++y)
            for (int x = sample.left(); x <= sample.right(); ++x)
                same += shot.pixel(x, y) == desktopPage.pixel(x, y);
        return same < sample.width() * sample.height() / 4;
    };
    bool video = false;
    for (int attempt = 0; attempt < 2 && !video; ++attempt) {
        video = ClickOnTop(WheelId(), wheel.topLeft() + QPoint(44, 34), env) && Poll(leftDesktop, 10s);
    }
    EXPECT_TRUE(video) << "the wheel did not lead back to the video page";
}

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopShapesE2E, OnBothDesktops(Program::Usb), WalkName);

} // namespace
