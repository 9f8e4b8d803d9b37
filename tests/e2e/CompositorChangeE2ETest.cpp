// The compositing manager going and coming while the program runs, on the desktop page: each
// program on openbox (the Wi-Fi one filming the simulated camera), started with xcompmgr (which
// then stops and starts again) or without it (which then starts and stops again). After each change the page shows the desktop as it
// is now (the compositor paints its root grey, the plain desktop is its own colour), never
// black; the palette and the wheel show; a stroke drawn with the palette's pen shows; at the
// end the wheel leads back to the live picture. Judged from screenshots, kept in
// LUMARO_SHOT_DIR. Every process started here is stopped by its pid.
#include "CommandIds.h"
#include "LayerOnTop.h"
#include "LivePicture.h"
#include "PaletteButton.h"
#include "ProgramWalk.h"
#include "ScreenPixels.h"
#include "ComparisonPanes.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

constexpr int kVideo = CommandIds::NavVideo, kDesktop = CommandIds::NavDesktop;
constexpr int kPen1 = CommandIds::MarkPen1;

// The desktop's own colour (PaintDesktop) and the grey xcompmgr paints the root with, each
// maybe under the input layer's faint veil.
bool PlainDesktop(QColor c)
{
    return std::abs(c.red() - 0x40) < 14 && std::abs(c.green() - 0x70) < 14 && std::abs(c.blue() - 0xa0) < 14;
}
bool CompositorGrey(QColor c)
{
    return std::abs(c.red() - c.green()) < 6 && std::abs(c.green() - c.blue()) < 6 && c.red() > 110 && c.red() < 150;
}
bool Black(QColor c) { return c.red() < 20 && c.green() < 20 && c.blue() < 20; }

class CompositorChangeE2E : public ProgramWalk
{
protected:
    QImage Shot(const QString &name)
    {
        return WalkShot(QStringLiteral("compositor"), name);
    }

    // A part of the page clear of the palette, the wheel and the strokes.
    const QRect page{150, 120, 300, 200};

    // The page shows the desktop as it is now, not black; the palette and the wheel show. Judged
    // through the input layer, on top over the page before and after the look: while the program
    // follows a change it has the layers off the screen, and the page then shows the desktop
    // whatever the layers will show.
    bool Follows(bool compositor, const QString &name)
    {
        if (!LayerOnTopAt(pid, windows.mainId, page.center(), env)) {
            lastSeen = QStringLiteral("no layer over the page");
            return false;
        }
        const QImage shot = Shot(name);
        const int all = page.width() * page.height();
        const int desktop = CountPixels(shot, page, compositor ? CompositorGrey : PlainDesktop);
        lastSeen = QStringLiteral("%1 of the page's pixels show the desktop, %2 black; %3 skin pixels of the palette, %4 "
                                  "of the wheel")
                       .arg(desktop).arg(CountPixels(shot, page, Black))
                       .arg(CountPixels(shot, palette.second, Skin))
                       .arg(CountPixels(shot, Wheel().second, WheelPainted));
        return desktop > all * 9 / 10 && CountPixels(shot, palette.second, Skin) > 10000
               && CountPixels(shot, Wheel().second, WheelPainted) > 5000
               && LayerOnTopAt(pid, windows.mainId, page.center(), env);
    }

    // What the wheel paints: anything but black and the desktop around it.
    static bool WheelPainted(QColor c) { return !Black(c) && !PlainDesktop(c) && !CompositorGrey(c); }

    // A stroke across `row` with the first pen, chosen on the palette first; true once it shows.
    bool Stroke(const QRect &row, const QString &name)
    {
        const QImage before = Shot(name + QStringLiteral("-before"));
        const int redBefore = CountPixels(before, row, Red);
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!ClickPalette(palette, kPen1, env))
                return false;
            e2e::Stroke(row, env);
            if (Poll([&] { return CountPixels(Shot(name), row, Red) > redBefore + 100; }, 10s))
                return true;
        }
        return false;
    }

    QString lastSeen;
};

TEST_P(CompositorChangeE2E, TheDesktopPagePaletteAndWheelFollowTheCompositorBothWays)
{
    if (Wifi())
        ASSERT_NO_FATAL_FAILURE(StartCamera());
    PaintDesktop();
    ASSERT_NO_FATAL_FAILURE(LaunchToLivePicture(QStringLiteral("compositor")));

    // The desktop page, with the first pen: the drawing layers lie over the whole screen.
    bool compositor = Composited();
    Click(Wheel().second.topLeft() + WheelSector(kDesktop).center(), env);
    ASSERT_TRUE(Poll([&] { return Spread(Shot(QStringLiteral("desktop")), page) < 8; }, 20s)) << "no desktop page";
    ASSERT_TRUE(ClickPalette(palette, kPen1, env));
    EXPECT_TRUE(Poll([&] { return Follows(compositor, QStringLiteral("start")); }, 20s)) << lastSeen.toStdString();
    EXPECT_TRUE(Stroke(QRect(100, 420, 300, 24), QStringLiteral("stroke-start"))) << "no stroke at the start";

    // The compositor changes twice: gone and back, or come and gone.
    const struct {
        const char *name;
        QRect stroke;
    } changes[] = {{"first-change", QRect(100, 470, 300, 24)}, {"second-change", QRect(100, 520, 300, 24)}};
    for (const auto &change : changes) {
        SCOPED_TRACE(change.name);
        compositor = !compositor;
        if (compositor)
            ASSERT_TRUE(box->StartCompositor()) << "xcompmgr did not start";
        else
            box->StopCompositor();
        const QString name = QLatin1String(change.name);
        EXPECT_TRUE(Poll([&] { return Follows(compositor, name); }, 20s))
            << (compositor ? "with" : "without") << " a compositor now: " << lastSeen.toStdString();
        EXPECT_TRUE(Stroke(change.stroke, name + QStringLiteral("-stroke"))) << "no stroke";
    }

    // The wheel leads back to the live picture.
    Click(Wheel().second.topLeft() + WheelSector(kVideo).center(), env);
    EXPECT_TRUE(WaitForLivePicture(windows.main, box->ShotPath(QStringLiteral("compositor-back.png")), env))
        << "the wheel did not lead back to the video page";
}

INSTANTIATE_TEST_SUITE_P(UsbDesktops, CompositorChangeE2E, OnBothDesktops(Program::Usb), WalkName);
INSTANTIATE_TEST_SUITE_P(WifiDesktops, CompositorChangeE2E, OnBothDesktops(Program::Wifi), WalkName);

} // namespace
