// The program's boxes as the window manager frames them, from both programs on both desktops:
// the settings dialog (and the Wi-Fi program's camera panel) opened from the wheel's menu lie,
// title bar and border included, inside the screen and clear of the palette, the wheel and the
// video page's bottom bar, whose buttons they would otherwise hide or take the clicks of.
// Every process the test starts is stopped by its pid.
#include "ProgramWalk.h"
#include "XServerLink.h"

#include <QMargins>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

// The frame the window manager put round a client window (none when it has not framed it).
QMargins FrameOf(const QString &id, const QProcessEnvironment &env)
{
    const XServerLink x(env.value(QStringLiteral("DISPLAY")));
    const QByteArray extents = x.ok() ? x.property(id.toUInt(), x.atom("_NET_FRAME_EXTENTS")) : QByteArray();
    uint32_t side[4] = {}; // left, right, top, bottom
    if (extents.size() != sizeof side)
        return {};
    std::memcpy(side, extents.constData(), sizeof side);
    return QMargins(int(side[0]), int(side[2]), int(side[1]), int(side[3]));
}

// A rectangle reaching into a circle.
bool ReachesInto(const QRect &r, QPoint centre, int radius)
{
    const int dx = std::max({r.left() - centre.x(), 0, centre.x() - r.right()});
    const int dy = std::max({r.top() - centre.y(), 0, centre.y() - r.bottom()});
    return dx * dx + dy * dy < radius * radius;
}

std::string Describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// The wheel's menu rows: the USB program's settings follow the recordings, the scans, exposure,
// focus and the languages; the Wi-Fi program's menu holds the recordings, its camera panel,
// then the settings.
struct Box
{
    const char *what;
    int usbRow; // 0: not in the USB program
    int wifiRow;
    bool (*fits)(const QRect &);
};
// The settings dialog last: it holds every other window of the program while it shows; the
// panel stays open beside it.
const Box kBoxes[] = {
    {"the Wi-Fi camera panel", 0, 3, [](const QRect &g) { return g.height() == 150 && g.width() >= 360; }},
    {"the settings dialog", 8, 4,
     [](const QRect &g) { return g.width() >= 400 && g.width() < 600 && g.height() >= 515 && g.height() < 700; }},
};

// The walk on a screen of a given size (both at the scale the wheel's helpers know).
class BoxRoomWalk : public ProgramWalk
{
protected:
    void WalkTheBoxes()
    {
        const QStringList size = QString::fromStdString(screenSize).split(u'x');
        const QRect screen(0, 0, size.value(0).toInt(), size.value(1).toInt());
        PaintDesktop();
        StartWifiProgramsCamera();
        ASSERT_NO_FATAL_FAILURE(Launch());
        ASSERT_NO_FATAL_FAILURE(FindPalette());
        // What the toolbars paint: the palette right of the strip its window keeps clear for
        // clicks to pass, the wheel's disc (155 across, a 5-pixel margin), and the bottom bar
        // along the foot of the main window.
        const QRect paletteDrawn = palette.second.adjusted(100, 0, 0, 0);
        const QPoint wheelCentre = windows.wheel.topLeft() + QPoint(80, 80);
        const QRect bar(windows.main.left(), windows.main.bottom() - 58, windows.main.width(), 59);
        for (const Box &b : kBoxes) {
            const int row = Wifi() ? b.wifiRow : b.usbRow;
            if (row == 0)
                continue;
            SCOPED_TRACE(b.what);
            Window shown;
            ASSERT_TRUE(MenuEntryUntil(
                Wheel(), row, [&] { return !(shown = FindWindow(pid, b.fits, env)).first.isEmpty(); }, env))
                << "the menu did not open it";
            // Framed, when the window manager frames it, and standing still.
            QRect outer, last;
            ASSERT_TRUE(Poll(
                [&] {
                    last = outer;
                    outer = AbsoluteGeometry(shown.first, env).marginsAdded(FrameOf(shown.first, env));
                    return outer == last;
                },
                10s));
            WalkShot(QStringLiteral("boxes-") + QString::fromStdString(screenSize), QString::fromLatin1(b.what).replace(u' ', u'-'));
            EXPECT_TRUE(screen.contains(outer)) << Describe(outer) << " leaves the screen";
            EXPECT_FALSE(outer.intersects(paletteDrawn))
                << Describe(outer) << " over the palette at " << Describe(paletteDrawn);
            EXPECT_FALSE(ReachesInto(outer, wheelCentre, 78))
                << Describe(outer) << " over the wheel at " << Describe(windows.wheel);
            EXPECT_FALSE(outer.intersects(bar)) << Describe(outer) << " over the bottom bar at " << Describe(bar);
        }
    }
};

class BoxRoomWideWalk : public BoxRoomWalk
{
public:
    BoxRoomWideWalk() { screenSize = "1366x768"; }
};

TEST_P(BoxRoomWalk, BoxesStandInsideTheScreenClearOfTheToolbarsAndTheBottomBar)
{
    WalkTheBoxes();
}

TEST_P(BoxRoomWideWalk, BoxesStandInsideTheScreenClearOfTheToolbarsAndTheBottomBar)
{
    WalkTheBoxes();
}

INSTANTIATE_TEST_SUITE_P(UsbDesktops, BoxRoomWalk, OnBothDesktops(Program::Usb), WalkName);
INSTANTIATE_TEST_SUITE_P(WifiDesktops, BoxRoomWalk, OnBothDesktops(Program::Wifi), WalkName);
INSTANTIATE_TEST_SUITE_P(UsbDesktops, BoxRoomWideWalk, OnBothDesktops(Program::Usb), WalkName);
INSTANTIATE_TEST_SUITE_P(WifiDesktops, BoxRoomWideWalk, OnBothDesktops(Program::Wifi), WalkName);

} // namespace
