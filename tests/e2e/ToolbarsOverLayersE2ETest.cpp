// The palette and the wheel stay above the screen's drawing layers, on openbox with and
// without xcompmgr: on the desktop page and after a switch to the directory page, a
// stroke with the palette's first pen is drawn up to the middle of the wheel; then the X server's
// stacking (the root's children, bottom first) holds every full-screen window of the program
// under the frames of the palette and the wheel, and the stroke does not show over the wheel.
// On the desktop page the same holds after each input the layers take (a click, a double click,
// a right click, a wheel turn), and the pen clicked next with no move before it is the one that
// draws. Screenshots are kept in LUMARO_SHOT_DIR. Every process started here is stopped by its pid.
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
constexpr int kPen2 = CommandIds::MarkPen2;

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

    // A click on `pen` (red or green) with no move before it, then a stroke from the left of the
    // screen to the middle of the wheel, `dy` below its middle; true once its left part shows in
    // that pen's colour. False at once when it shows in the other pen's: the click went to a
    // layer over the palette.
    bool StrokeUnderTheWheel(int dy, const QString &name, int pen = kPen1)
    {
        const auto colour = pen == kPen2 ? Green : Red;
        const auto other = pen == kPen2 ? Red : Green;
        const QPoint end = StrokeEnd(dy);
        const QRect shown(end.x() - 300, end.y() - 6, 120, 12);
        const QImage before = Shot(name + QStringLiteral("-before"));
        const int wanted = CountPixels(before, shown, colour) + 100;
        const int otherBefore = CountPixels(before, shown, other);
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!ClickPalette(palette, pen, env))
                return false;
            QStringList drag{QStringLiteral("mousemove"), QString::number(end.x() - 300), QString::number(end.y()),
                             QStringLiteral("mousedown"), QStringLiteral("1")};
            for (int i = 1; i <= 8; ++i)
                drag << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mousemove")
                     << QString::number(end.x() - 300 + 300 * i / 8) << QString::number(end.y() + (i % 2));
            drag << QStringLiteral("mouseup") << QStringLiteral("1");
            Xdotool(drag, env);
            bool oldPen = false;
            if (Poll(
                    [&] {
                        const QImage shot = Shot(name);
                        oldPen = CountPixels(shot, shown, other) > otherBefore + 100;
                        return oldPen || CountPixels(shot, shown, colour) > wanted;
                    },
                    10s))
                return !oldPen;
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

TEST_P(ToolbarsOverLayersE2E, PaletteAndWheelStayAboveTheDrawingLayersAfterStrokesInputsAndAPageSwitch)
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
    // What the layers take on the desktop page, where the pointer rests on them (a window
    // manager lifts a window it is given a press on).
    const struct {
        const char *name;
        QStringList input;
        int dy;
    } inputs[] = {
        {"click", {QStringLiteral("click"), QStringLiteral("1")}, -52},
        {"double-click",
         {QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
          QStringLiteral("60"), QStringLiteral("1")},
         -41},
        {"right-click", {QStringLiteral("click"), QStringLiteral("3")}, -30},
        {"wheel", {QStringLiteral("click"), QStringLiteral("5")}, -19},
    };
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
        if (mainShown)
            continue;
        // Each row draws with the pen the row before did not use.
        int pen = kPen1;
        for (const auto &row : inputs) {
            SCOPED_TRACE(row.name);
            const QString rowName = name + QLatin1Char('-') + QLatin1String(row.name);
            pen = pen == kPen1 ? kPen2 : kPen1;
            const auto colour = pen == kPen2 ? Green : Red;
            const int inkBefore =
                CountPixels(Shot(rowName + QStringLiteral("-wheel")), UnderTheWheel(row.dy), colour);
            Xdotool(QStringList{QStringLiteral("mousemove"), QStringLiteral("40"), QStringLiteral("60")} + row.input, env);
            EXPECT_TRUE(Poll([&] { return ToolbarsAboveLayers(layers, seen); }, 10s)) << seen.toStdString();
            EXPECT_TRUE(StrokeUnderTheWheel(row.dy, rowName, pen))
                << "the pen clicked after it did not draw: the click went to a layer over the palette";
            EXPECT_LE(CountPixels(Shot(rowName + QStringLiteral("-after")), UnderTheWheel(row.dy), colour),
                      inkBefore + 10)
                << "the stroke shows over the wheel";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(UsbDesktops, ToolbarsOverLayersE2E, OnBothDesktops(Program::Usb), WalkName);
INSTANTIATE_TEST_SUITE_P(WifiDesktops, ToolbarsOverLayersE2E, OnBothDesktops(Program::Wifi), WalkName);

} // namespace
