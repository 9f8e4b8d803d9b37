// The Wi-Fi program on a virtual screen with the simulated Wi-Fi camera, used as a new user
// would: the wheel opens the comparison page, one pane takes the live camera and another an
// imported picture; GIF chosen in the settings dialog makes the snapshot a GIF, and the
// snapshot's tip opens the viewer. Screenshots go to LUMARO_SHOT_DIR. Every process the test
// starts is stopped by its pid.
#include "CommandIds.h"
#include "ComparisonPanes.h"
#include "ProgramWalk.h"
#include "ScreenPixels.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

// The settings dialog: 515 high without audio devices, at least 400 wide (wider when the
// language names need it).
bool IsSettingsDialog(const QRect &g)
{
    return g.width() >= 400 && g.height() == 515;
}

bool Red(QColor c)
{
    return c.red() > 170 && c.green() < 90 && c.blue() < 90;
}

// The simulated camera's wooden desk.
bool Desk(QColor c)
{
    return c.red() > 80 && c.green() > 40 && c.blue() < 80 && c.red() > c.blue() + 40;
}

// The viewer panel's icons.
bool IconInk(QColor c)
{
    return c.red() < 110 && c.green() < 120 && c.blue() < 140;
}

// The pane's zoom label: light grey text over the picture for a few seconds after it shows.
bool LabelGrey(QColor c)
{
    return std::abs(c.red() - 220) <= 12 && std::abs(c.green() - 220) <= 12 && std::abs(c.blue() - 220) <= 12;
}

// The viewer panel's half-transparent grey over a white picture.
bool PanelGrey(QColor c)
{
    return std::abs(c.red() - 188) <= 4 && std::abs(c.green() - 188) <= 4 && std::abs(c.blue() - 188) <= 4;
}

// Sampled pixels of a rectangle that differ between two shots.
int Changed(const QImage &a, const QImage &b, const QRect &r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2)
            n += qGray(a.pixel(x, y)) != qGray(b.pixel(x, y));
    return n;
}

// Files under root whose names end in .GIF.
QStringList GifFiles(const QString &root)
{
    QStringList out;
    QDirIterator it(root, {QStringLiteral("*.GIF")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}

class WifiComparisonWalk : public ProgramWalk
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramWalk::SetUp());
        // JPEG: PNG pictures of the simulated camera can stall on a loaded machine.
        ASSERT_NO_FATAL_FAILURE(StartCamera({QStringLiteral("--format"), QStringLiteral("jpeg"), QStringLiteral("--res"),
                                             QStringLiteral("640x480@15")}));
    }
    QImage Shot(const QString &name) { return KeptShot(name, *box, env); }
    void Click(QPoint p) { e2e::Click(p, env); }
    void Keys(const QStringList &keys)
    {
        Xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")} + keys, env);
    }
};

TEST_P(WifiComparisonWalk, LivePaneBesideAPictureAndAGifSnapshotOpensInTheViewer)
{
    // The picture the user opens: a chequered board, easy to tell from the camera.
    const QString picturePath = box->FilePath(QStringLiteral("board.png"));
    ASSERT_TRUE(SaveBoard(picturePath));
    ASSERT_NO_FATAL_FAILURE(Launch());
    const Window wheel = Wheel();
    // The page: the main window's own area, below the window manager's title bar.
    const QRect main = windows.main;
    ASSERT_GE(main.height(), 700);

    const StartPanes start(main);
    // The page shows once the live picture has left the second pane's place, which shows the
    // empty pane's toolbar.
    const QPoint bar = start.toolbarButton(1, 302);
    const QRect paneOne = start.pane(1).translated(main.topLeft());
    const QImage video = Shot(QStringLiteral("wifi-comparison-0-video.png"));
    Click(wheel.second.topLeft() + WheelSector(CommandIds::NavContrast).center());
    ASSERT_TRUE(Poll([&] {
        const QImage page = Shot(QStringLiteral("wifi-comparison-0-page.png"));
        return ChangedPercent(video, page, paneOne) > 15 && Spread(page, QRect(bar - QPoint(80, 25), QSize(160, 50))) > 20;
    }, 20s)) << "no comparison page";
    auto inner = [&](int pane) { return start.pane(pane).translated(main.topLeft()).adjusted(20, 20, -20, -20); };
    // The camera in pane 1: its picture fills the pane and moves on.
    Click(start.toolbarButton(1, 303));
    ASSERT_TRUE(Poll([&] { return CountPixels(Shot(QStringLiteral("wifi-comparison-1-live.png")), inner(1), Desk) > 5000; },
                     30s))
        << "no live picture in pane 1";
    // The picture imported with the page's bar: the first pane takes it.
    const QPoint import(main.right() - (1024 - 830) + 20, main.bottom() - 35);
    const QStringList beforeImport = WindowIds(pid, env);
    Click(import);
    ASSERT_FALSE(WaitForNewFocus(pid, beforeImport, env).isEmpty()) << "no file dialog";
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), picturePath}, env);
    Keys({QStringLiteral("Return")});
    ASSERT_TRUE(Poll([&] { return CountPixels(Shot(QStringLiteral("wifi-comparison-2-picture.png")), inner(0), Red) > 1600; },
                     20s))
        << "the imported picture is not in pane 0";
    // The live pane moves on (its frame number at least) while the picture's pane stands
    // still once its zoom label has gone (two shots taken while it shows are alike too).
    const auto whole = [&](int pane) { return start.pane(pane).translated(main.topLeft()); };
    QImage before = Shot(QStringLiteral("wifi-comparison-3-before.png")), after;
    ASSERT_TRUE(Poll([&] {
        after = Shot(QStringLiteral("wifi-comparison-4-after.png"));
        const bool still = Changed(before, after, whole(0)) == 0 && CountPixels(after, inner(0), LabelGrey) < 20;
        if (!still)
            before = after;
        return still;
    }, 20s)) << "the picture's pane does not settle";
    EXPECT_TRUE(Poll([&] {
        after = Shot(QStringLiteral("wifi-comparison-4-after.png"));
        return Changed(before, after, whole(1)) > 20;
    }, 20s)) << "the live pane stands still";
    EXPECT_EQ(Changed(before, after, whole(0)), 0) << "the picture's pane changed";

    // GIF in the settings dialog: the wheel's menu, fourth entry down.
    Window dialog;
    ASSERT_TRUE(MenuEntryUntil(wheel, 4, [&] {
        dialog = FindWindow(pid, IsSettingsDialog, env);
        return !dialog.first.isEmpty();
    }, env)) << "no settings dialog";
    const QRect dialogArea = AbsoluteGeometry(dialog.first, env);
    const QStringList beforeList = WindowIds(pid, env);
    Click(dialogArea.topLeft() + QPoint(240, 54)); // the format list, JPG at the top
    ASSERT_TRUE(Poll([&] { return NewWindowShown(pid, beforeList, env); }, 10s)) << "the format list did not open";
    Keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
          QStringLiteral("Return")});
    Shot(QStringLiteral("wifi-comparison-5-settings.png"));
    Keys({QStringLiteral("Escape")});
    ASSERT_TRUE(Poll([&] { return FindWindow(pid, IsSettingsDialog, env).first.isEmpty(); }, 10s));

    // The page's snapshot: a GIF that ImageMagick reads, and a tip over the page whose "open
    // files" link, left of its middle, opens the viewer on the snapshot. The viewer is a child
    // of the main window, no window of its own: it is known by what it shows, its panel of
    // twelve icons over the picture. The tip stays up (and holds the page's input) until a link
    // or its close button is pressed: a click a loaded machine lost is given again.
    const QPoint snapshot(main.right() - (1024 - 875) + 20, main.bottom() - 35);
    const QRect tipBand(main.left() + 100, main.top() + 250, main.width() / 2 - 100, 250);
    QStringList gifs;
    QRect panel;
    QImage shown;
    // The panel's top row: the first with much of its half-transparent grey (a pane's edge in
    // the picture may cross it); its left end is the panel's.
    const auto panelShown = [&] {
        shown = Shot(QStringLiteral("wifi-comparison-7-viewer.png"));
        panel = QRect();
        for (int y = shown.height() - 200; y < shown.height() && panel.isEmpty(); ++y) {
            int count = 0, left = -1;
            for (int x = 0; x < 800; ++x)
                if (PanelGrey(shown.pixelColor(x, y))) {
                    ++count;
                    left = left < 0 ? x : left;
                }
            if (count >= 300)
                panel = QRect(left, y, 300, 1);
        }
        return !panel.isEmpty();
    };
    // The page's bottom bar, which the snapshot leaves out: while it shows, the page is still up.
    const QRect pageBar(main.left(), main.bottom() - 45, main.width(), 40);
    const QImage page = Shot(QStringLiteral("wifi-comparison-5-page.png"));
    Click(snapshot);
    ASSERT_TRUE(Poll([&] { return !(gifs = GifFiles(box->home)).isEmpty(); }, 20s)) << "no .GIF snapshot";
    for (int attempt = 0; attempt < 3 && panel.isEmpty(); ++attempt) {
        QRect link;
        Poll([&] {
            const QImage tip = Shot(QStringLiteral("wifi-comparison-6-tip.png"));
            link = QRect();
            for (int y = tipBand.top(); y <= tipBand.bottom(); ++y)
                for (int x = tipBand.left(); x <= tipBand.right(); ++x)
                    if (Link(tip.pixelColor(x, y)))
                        link |= QRect(x, y, 1, 1);
            return link.width() > 20;
        }, 10s);
        if (link.width() <= 20)
            continue;
        Click(link.center());
        // A lost click leaves the tip over the page; one on the link leaves the page.
        if (Poll(panelShown, 20s) || ChangedPercent(page, shown, pageBar) > 20)
            break;
    }
    ASSERT_FALSE(panel.isEmpty()) << "no viewer";
    for (const QString &gif : gifs)
        EXPECT_EQ(RunTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w"), gif}, env),
                  QStringLiteral("GIF %1").arg(main.width()))
            << RunTool(QStringLiteral("identify"), {gif}, env).toStdString();

    // The panel: twelve icons in two rows of six where the panel places them, over the
    // snapshot, whose board shows above it.
    const auto icon = [&](int row, int column) {
        const QRect r(panel.left() + 30 + 55 * column, panel.top() + (row == 0 ? 20 : 70), 40, 40);
        return CountPixels(shown, r, IconInk) > 150;
    };
    int icons = 0;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 6; ++column)
            icons += icon(row, column);
        EXPECT_FALSE(icon(row, 6)) << "a seventh column";
    }
    EXPECT_EQ(icons, 12) << "panel at " << panel.x() << "," << panel.y();
    EXPECT_GT(CountPixels(shown, inner(0), Red), 1600) << "the snapshot is not in the viewer";
    EXPECT_EQ(program->state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(Desktops, WifiComparisonWalk, OnDesktop(Program::Wifi, true), WalkName);

} // namespace
