// The snapshot tip of either program where the main window is not the whole first monitor:
// restored to 700 x 650, or maximised on a second monitor narrower than the first (two RandR
// monitors on one screen), with a work folder of about 280 bytes. The tip lies inside the window's part of its monitor, the palette
// and the wheel cover none of it, and the end of the file's name and the close button show:
// the window under the pointer there is the program's own (a click reaches the tip, not a
// floating toolbar) and the close button's click closes the tip.

#include "CommandIds.h"
#include "BottomBarButton.h"
#include "LivePicture.h"
#include "ProgramWalk.h"
#include "ScreenPixels.h"
#include "WifiBarButton.h"
#include "WifiSnapTip.h"
#include "XServerLink.h"

#include <QImage>

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

// The first monitor and the narrower second one to its right, on one 1824 x 768 screen (the
// main window is at least 610 high).
const QRect kFirst(0, 0, 1024, 768);
const QRect kSecond(1024, 0, 800, 768);

enum class Place { Restored, SecondMonitor };

std::string Named(const QRect &r)
{
    return QStringLiteral("%1,%2 %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// Asks the window manager to maximise the window, or to give the maximised one back its own size.
void SetMaximised(const QString &id, bool on, const QProcessEnvironment &env)
{
    const XServerLink x(env.value(QStringLiteral("DISPLAY")));
    if (!x.ok())
        return;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id.toUInt();
    event.type = x.atom("_NET_WM_STATE");
    event.data.data32[0] = on ? 1 : 0;
    event.data.data32[1] = x.atom("_NET_WM_STATE_MAXIMIZED_VERT");
    event.data.data32[2] = x.atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    event.data.data32[3] = 1; // from an application
    xcb_send_event(x.c(), 0, x.screen().root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(x.c());
}

// Whether the window manager holds the window maximised (either way).
bool Maximised(const QString &id, const QProcessEnvironment &env)
{
    const XServerLink x(env.value(QStringLiteral("DISPLAY")));
    if (!x.ok())
        return false;
    const QByteArray state = x.property(id.toUInt(), x.atom("_NET_WM_STATE"));
    const auto *atoms = reinterpret_cast<const xcb_atom_t *>(state.constData());
    const xcb_atom_t vertical = x.atom("_NET_WM_STATE_MAXIMIZED_VERT"), horizontal = x.atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    for (qsizetype i = 0; i < state.size() / qsizetype(sizeof(xcb_atom_t)); ++i)
        if (atoms[i] == vertical || atoms[i] == horizontal)
            return true;
    return false;
}

// The light red ink the snapshot brought into area: the path's line (the row band holding most of
// it); empty while there is none.
QRect PathInk(const QImage &before, const QImage &after, const QRect &area)
{
    std::map<int, QList<int>> rows;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (Alert(after.pixelColor(x, y)) && !Alert(before.pixelColor(x, y)))
                rows[y].append(x);
    int busiest = -1;
    for (const auto &[y, xs] : rows)
        if (busiest < 0 || xs.size() > rows[busiest].size())
            busiest = y;
    if (busiest < 0 || rows[busiest].size() < 10)
        return {};
    QRect ink;
    for (const auto &[y, xs] : rows)
        if (std::abs(y - busiest) <= 10)
            for (int x : xs)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// The pixels of r that grew lighter between two shots (a button lit under the pointer).
int Lit(const QImage &was, const QImage &now, const QRect &r)
{
    int lit = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            lit += was.rect().contains(x, y) && now.rect().contains(x, y)
                   && QColor(now.pixel(x, y)).lightness() > QColor(was.pixel(x, y)).lightness() + 8;
    return lit;
}

class SnapTipRoomWalk : public ProgramWalk
{
protected:
    SnapTipRoomWalk() { screenSize = "1824x768"; }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramWalk::SetUp());
        // Two monitors; the window manager is started again to learn them.
        box->StopWindowManager();
        RunTool(QStringLiteral("xrandr"),
                {QStringLiteral("--setmonitor"), QStringLiteral("first"), QStringLiteral("1024/271x768/203+0+0"),
                 QStringLiteral("screen")},
                env);
        RunTool(QStringLiteral("xrandr"),
                {QStringLiteral("--setmonitor"), QStringLiteral("second"), QStringLiteral("800/212x768/203+1024+0"),
                 QStringLiteral("none")},
                env);
        ASSERT_TRUE(RunTool(QStringLiteral("xrandr"), {QStringLiteral("--listmonitors")}, env)
                        .contains(QStringLiteral("Monitors: 2")))
            << "no second monitor";
        ASSERT_TRUE(box->StartWindowManager()) << "the window manager did not come back";
        ASSERT_NO_FATAL_FAILURE(StartWifiProgramsCamera());
        // A path wider than the window: shortened to the room, never cut by the window's edges.
        QString folder;
        ASSERT_NO_FATAL_FAILURE(UseLongWorkFolder(folder));
    }

    // Moves the main window where the row wants it and waits until it stands there (asked once
    // more when the window manager or the program had it otherwise); empty when it never did,
    // with placeFault saying which step the window manager did not take. Each step waits what
    // the window manager needs to act, so a refused step fails the walk in a minute, not many.
    QRect PlaceMainWindow(Place place)
    {
        const QString &id = windows.mainId;
        const auto standing = [&](const std::function<bool(const QRect &)> &fits) {
            QRect g, last;
            int still = 0;
            Poll(
                [&] {
                    g = AbsoluteGeometry(id, env);
                    still = g == last && fits(g) ? still + 1 : 0;
                    last = g;
                    return still >= 3;
                },
                5s);
            lastSeen = g;
            return still >= 3 ? g : QRect();
        };
        const auto refused = [&](const char *step) {
            lastSeen = AbsoluteGeometry(id, env);
            placeFault = std::string("the window manager did not ") + step + "; window " + id.toStdString()
                         + (lastSeen.isEmpty() ? std::string(" is gone") : " stands at " + Named(lastSeen))
                         + (Maximised(id, env) ? ", maximised" : ", not maximised");
        };
        // The state asked for once, then waited for: the request reaches the window manager
        // (the link ends only once the X server took it), which acts on it in its own time.
        const auto ask = [&](bool maximised) {
            if (Maximised(id, env) != maximised)
                SetMaximised(id, maximised, env);
            return Poll([&] { return Maximised(id, env) == maximised; }, 5s);
        };
        const auto restored = [](const QRect &g) { return g.size() == QSize(700, 650) && kFirst.contains(g); };
        const auto onSecond = [](const QRect &g) { return kSecond.contains(g) && g.width() > 700 && g.height() > 500; };
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!ask(false)) {
                refused("give the maximised window back its own size");
                continue;
            }
            if (place == Place::Restored) {
                Xdotool({QStringLiteral("windowsize"), id, QStringLiteral("700"), QStringLiteral("650")}, env);
                Xdotool({QStringLiteral("windowmove"), id, QStringLiteral("40"), QStringLiteral("30")}, env);
                if (const QRect g = standing(restored); !g.isEmpty())
                    return g;
                refused("size it to 700 x 650 at 40,30");
                continue;
            }
            Xdotool({QStringLiteral("windowsize"), id, QStringLiteral("500"), QStringLiteral("400")}, env);
            Xdotool({QStringLiteral("windowmove"), id, QString::number(kSecond.left() + 60), QStringLiteral("60")}, env);
            if (standing([](const QRect &g) { return kSecond.contains(g); }).isEmpty()) {
                refused("move it onto the second monitor");
                continue;
            }
            if (!ask(true)) {
                refused("maximise it on the second monitor");
                continue;
            }
            if (const QRect g = standing(onSecond); !g.isEmpty())
                return g;
            refused("fill the second monitor with it");
        }
        return {};
    }

    std::string placeFault; // the step of the last placing the window manager did not take
    QRect lastSeen; // where the main window stood when last looked at
    std::optional<QPoint> SnapshotButton(const QRect &main) const
    {
        return Wifi() ? std::optional<QPoint>(WifiBarButton(main, 870)) : BottomBarButton(main, CommandIds::Scan);
    }

    // The walk for one place of the main window.
    void WalkTheTip(Place place);
};

void SnapTipRoomWalk::WalkTheTip(Place place)
{
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(FindPalette());
    // The program up and filming (it maximises its window itself while it starts), then moved.
    ASSERT_TRUE(WaitForLivePicture(windows.main, box->ShotPath(QStringLiteral("tip-room-start.png")), env, 60s))
        << "no camera picture";
    const QRect main = PlaceMainWindow(place);
    ASSERT_FALSE(main.isEmpty()) << "the main window did not take its place: " << placeFault;
    const QRect monitor = place == Place::SecondMonitor ? kSecond : kFirst;
    const QRect room = main & monitor;
    // The floating toolbars as they stand now (the program may have moved them with the window).
    FindPalette();
    const Window wheel = FindWindow(pid, IsWheel, env);
    SCOPED_TRACE("window " + Named(main) + ", palette " + Named(palette.second) + ", wheel " + Named(wheel.second));

    const QString shot = box->ShotPath(QStringLiteral("tip-room-live.png"));
    // The camera films already: the moved window only draws its picture again.
    ASSERT_TRUE(WaitForLivePicture(main, shot, env, 20s)) << "no camera picture";
    const auto button = SnapshotButton(main);
    ASSERT_TRUE(button.has_value());
    const QImage before(shot);
    Click(*button, env);

    // The tip's path line, in the window's part of the monitor.
    QRect ink, tip;
    ASSERT_TRUE(Poll(
        [&] {
            if (Wifi()) {
                tip = WifiSnapTip(pid, env).second;
                if (tip.isEmpty())
                    return false;
            }
            ink = PathInk(before, KeptShot(QStringLiteral("tip-room.png"), *box, env), monitor);
            return !ink.isEmpty() && (!Wifi() || tip.contains(ink));
        },
        30s))
        << "no tip with its path in the window's part of the monitor";
    SCOPED_TRACE("path " + Named(ink));
    EXPECT_TRUE(room.contains(ink)) << "the path leaves the window's part of the monitor";
    // The whole path with the tip's margins (10 either side) shows: a tip cut by its window's or
    // monitor's edge shows a path running to that edge.
    EXPECT_GE(ink.left() - room.left(), 10) << "the path's start is cut";
    EXPECT_GE(room.right() - ink.right(), 10) << "the path's end is cut";
    if (Wifi())
        EXPECT_TRUE(room.contains(tip)) << "tip " << Named(tip);
    // The close button: 20 x 20, 10 in from the tip's top right corner, above the path's end (its
    // glyphs' tops stand 47 below the tip's top).
    const QPoint close = Wifi() ? tip.topLeft() + QPoint(tip.width() - 20, 20) : QPoint(ink.right() - 10, ink.top() - 27);
    EXPECT_TRUE(room.contains(close));
    // What takes a click along the path, at the name's end and at the close button is the tip's
    // own window, not the palette or the wheel (their windows are shaped: the X server decides).
    const QString owner = Wifi() ? WifiSnapTip(pid, env).first : windows.mainId;
    const struct
    {
        const char *what;
        QPoint at;
    } points[] = {{"the path's start", QPoint(ink.left() + 2, ink.center().y())},
                  {"the path's middle", ink.center()},
                  {"the name's end", QPoint(ink.right() - 2, ink.center().y())},
                  // The tip's margins beside the path: a path that only seems to end, hidden under
                  // a toolbar from there on, has the toolbar there.
                  {"the tip's margin before the path", QPoint(ink.left() - 8, ink.center().y())},
                  {"the tip's margin after the name", QPoint(ink.right() + 8, ink.center().y())}};
    for (const auto &p : points)
        EXPECT_TRUE(OnTopAt(owner, p.at, env)) << p.what << " at " << p.at.x() << "," << p.at.y()
                                                << " is not the tip's to click";
    // The close button is there: the pointer over it lights it.
    const QRect closeButton(close - QPoint(10, 10), QSize(20, 20));
    const QImage away = KeptShot(QStringLiteral("tip-room-close-away.png"), *box, env);
    EXPECT_TRUE(OnTopAt(owner, close, env)) << "the close button at " << close.x() << "," << close.y()
                                            << " is not the tip's to click";
    EXPECT_TRUE(Poll(
        [&] {
            return Lit(away, KeptShot(QStringLiteral("tip-room-close-over.png"), *box, env), closeButton) > 20;
        },
        10s))
        << "no close button lights under the pointer at " << close.x() << "," << close.y();
    if (Wifi())
        for (const QPoint corner : {tip.topLeft() + QPoint(12, 12), tip.topRight() + QPoint(-12, 12),
                                    tip.bottomLeft() + QPoint(12, -12), tip.bottomRight() + QPoint(-12, -12)})
            EXPECT_TRUE(OnTopAt(owner, corner, env)) << "a corner of the tip is covered";

    Click(close, env);
    const bool gone = Poll(
        [&] {
            if (Wifi())
                return WifiSnapTip(pid, env).first.isEmpty();
            return PathInk(before, KeptShot(QStringLiteral("tip-room-closed.png"), *box, env), monitor).isEmpty();
        },
        10s);
    EXPECT_TRUE(gone) << "the close button's click did not close the tip";
}

TEST_P(SnapTipRoomWalk, RestoredTo700x650)
{
    WalkTheTip(Place::Restored);
}

TEST_P(SnapTipRoomWalk, MaximisedOnANarrowerSecondMonitor)
{
    WalkTheTip(Place::SecondMonitor);
}

INSTANTIATE_TEST_SUITE_P(UsbDesktops, SnapTipRoomWalk, OnBothDesktops(Program::Usb), WalkName);
INSTANTIATE_TEST_SUITE_P(WifiDesktops, SnapTipRoomWalk, OnBothDesktops(Program::Wifi), WalkName);

} // namespace
