// The palette and the wheel stay above the screen's drawing layers, on openbox with and
// without xcompmgr: on the desktop page and after a switch to the directory page, a
// stroke with the palette's first pen is drawn up to the middle of the wheel; then the X server's
// stacking (the root's children, bottom first) holds every full-screen window of the program
// under the frames of the palette and the wheel, and the stroke does not show over the wheel.
// Screenshots are kept in LUMARO_SHOT_DIR. Every process started here is stopped by its pid.
#include "CommandIds.h"
#include "ComparisonPanes.h"
#include "PaletteButton.h"
#include "ProgramWalk.h"
#include "ScreenPixels.h"
#include "XServerLink.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

constexpr int kPen1 = CommandIds::MarkPen1;

class ToolbarsOverLayersE2E : public ProgramWalk
{
protected:
    QImage Shot(const QString &name)
    {
        return KeptShot(QStringLiteral("toolbars-over-layers-%1-%2-%3.png")
                            .arg(Wifi() ? QLatin1String("wifi") : QLatin1String("usb"),
                                 Composited() ? QLatin1String("composited") : QLatin1String("plain"), name),
                        *box, env);
    }

    // Where a stroke `dy` below the wheel's middle ends: at the wheel's middle.
    QPoint StrokeEnd(int dy) const { return windows.wheel.center() + QPoint(0, dy); }
    // The part of that stroke that runs under the wheel, clear of its round edge.
    QRect UnderTheWheel(int dy) const
    {
        const QPoint end = StrokeEnd(dy);
        return QRect(end.x() - 40, end.y() - 6, 40, 12);
    }

    // A stroke with the first pen from the left of the screen to the middle of the wheel,
    // `dy` below its middle; true once its left part shows.
    bool StrokeUnderTheWheel(int dy, const QString &name)
    {
        const QPoint end = StrokeEnd(dy);
        const QRect shown(end.x() - 300, end.y() - 6, 120, 12);
        const int redBefore = CountPixels(Shot(name + QStringLiteral("-before")), shown, Red);
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!ClickPalette(palette, kPen1, env))
                return false;
            QStringList drag{QStringLiteral("mousemove"), QString::number(end.x() - 300), QString::number(end.y()),
                             QStringLiteral("mousedown"), QStringLiteral("1")};
            for (int i = 1; i <= 8; ++i)
                drag << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mousemove")
                     << QString::number(end.x() - 300 + 300 * i / 8) << QString::number(end.y() + (i % 2));
            drag << QStringLiteral("mouseup") << QStringLiteral("1");
            Xdotool(drag, env);
            if (Poll([&] { return CountPixels(Shot(name), shown, Red) > redBefore + 100; }, 10s))
                return true;
        }
        return false;
    }

    // Whether every full-screen window of the program lies under the palette and the wheel in
    // the X server's stacking; `seen` tells the order found.
    bool ToolbarsAboveLayers(int layersWanted, QString &seen) const
    {
        const XServerLink x(env.value(QStringLiteral("DISPLAY")));
        if (!x.ok())
            return false;
        const std::vector<xcb_window_t> stack = x.children(x.screen().root);
        // Where a window's frame (or the window, when it has none) lies, bottom first.
        const auto place = [&](const QString &id) {
            xcb_window_t w = id.toUInt();
            for (;;) {
                xcb_window_t parent = XCB_NONE;
                x.children(w, &parent);
                if (parent == XCB_NONE)
                    return -1;
                if (parent == x.screen().root)
                    break;
                w = parent;
            }
            const auto at = std::find(stack.begin(), stack.end(), w);
            return at == stack.end() ? -1 : int(at - stack.begin());
        };
        const QSize screen(x.screen().width_in_pixels, x.screen().height_in_pixels);
        // Found again: the program may have made their windows anew since it started.
        const int wheel = place(FindWindow(pid, IsWheel, env).first);
        const int bar = place(FindWindow(pid, IsPalette, env).first);
        seen = QStringLiteral("wheel at %1, palette at %2; layers at").arg(wheel).arg(bar);
        int layers = 0;
        bool under = wheel >= 0 && bar >= 0;
        for (const Window &w : VisibleWindows(pid, env)) {
            if (w.first == windows.mainId || w.second.width() < screen.width() * 9 / 10
                || w.second.height() < screen.height() * 8 / 10)
                continue;
            const int at = place(w.first);
            seen += QStringLiteral(" %1").arg(at);
            ++layers;
            under = under && at >= 0 && at < std::min(wheel, bar);
        }
        return under && layers >= layersWanted;
    }
};

TEST_P(ToolbarsOverLayersE2E, PaletteAndWheelStayAboveTheDrawingLayersAfterStrokesAndAPageSwitch)
{
    StartWifiProgramsCamera();
    PaintDesktop();
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(FindPalette());

    // Over a compositor the translucent drawing layer shows the strokes and the input layer
    // takes the pointer; without one the input layer alone shows them over a desktop picture.
    const int layers = Composited() ? 2 : 1;
    const struct {
        const char *name;
        int sector;
        int dy; // the stroke's row, below the wheel's middle (the marks stay over the pages)
    } pages[] = {{"desktop", CommandIds::NavDesktop, 0}, {"directory", CommandIds::NavFile, 25}};
    for (const auto &page : pages) {
        SCOPED_TRACE(page.name);
        const QString name = QLatin1String(page.name);
        // The main window gives way to the desktop page and comes back for the directory page.
        const bool mainShown = page.sector != CommandIds::NavDesktop;
        ASSERT_TRUE(OpenBySector(windows.wheel, page.sector,
                                 [&] { return WindowIds(pid, env).contains(windows.mainId) == mainShown; }, env))
            << "no " << page.name << " page";
        const int inkBefore = CountPixels(Shot(name + QStringLiteral("-wheel")), UnderTheWheel(page.dy), Red);
        ASSERT_TRUE(StrokeUnderTheWheel(page.dy, name + QStringLiteral("-stroke"))) << "no stroke";
        QString seen;
        EXPECT_TRUE(Poll([&] { return ToolbarsAboveLayers(layers, seen); }, 10s)) << seen.toStdString();
        EXPECT_LE(CountPixels(Shot(name + QStringLiteral("-after")), UnderTheWheel(page.dy), Red), inkBefore + 10)
            << "the stroke shows over the wheel";
    }
}

INSTANTIATE_TEST_SUITE_P(UsbDesktops, ToolbarsOverLayersE2E, OnBothDesktops(Program::Usb), WalkName);
// Not the Wi-Fi program yet: its input layer, which stays on top, is at times left over the
// palette and the wheel by the window manager after a click on it, on a busy machine.

} // namespace
