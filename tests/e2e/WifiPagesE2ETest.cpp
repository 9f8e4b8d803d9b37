// The Wi-Fi program's pages as a new user moves between them: Lumaro_wifi, copied with its
// files beside a fresh HOME, on a private screen under a window manager (with and without a
// compositor), filming the simulated Wi-Fi camera, which shows a flat colour seen nowhere else.
// A snapshot opened in the viewer from the directory page is left through each page sector of
// the wheel; on the desktop page a stroke, a text typed into the box the first press opens,
// then Ctrl+F brings the video page back. Judged from screenshots, kept in LUMARO_SHOT_DIR.
// Every process started here is stopped by its pid.

#include "CommandIds.h"
#include "ComparisonPanes.h"
#include "PaletteButton.h"
#include "ProgramWalk.h"
#include "ScreenPixels.h"
#include "WifiSnapTip.h"

#include <QElapsedTimer>
#include <QImage>

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

constexpr int kVideo = CommandIds::NavVideo, kComparison = CommandIds::NavContrast, kSnapshotPage = CommandIds::NavScan,
              kDesktop = CommandIds::NavDesktop, kDirectory = CommandIds::NavFile;
constexpr int kPen1 = CommandIds::MarkPen1, kText = CommandIds::MarkText;

// The camera's picture.
const QColor kBoard(17, 201, 143);

bool Board(QColor c)
{
    return std::abs(c.red() - kBoard.red()) < 24 && std::abs(c.green() - kBoard.green()) < 24
           && std::abs(c.blue() - kBoard.blue()) < 24;
}

bool Red(QColor c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; }

// The page switcher's own background, which no page may leave showing.
bool SwitcherGreen(QColor c) { return c.red() == 0 && c.green() == 255 && c.blue() == 0; }

// The share of sampled pixels of the screen, outside `skip`, that two shots have alike.
double Alike(const QImage &a, const QImage &b, const QList<QRect> &skip)
{
    if (a.size() != b.size() || a.isNull())
        return 0;
    int same = 0, all = 0;
    for (int y = 0; y < a.height(); y += 4)
        for (int x = 0; x < a.width(); x += 4) {
            if (std::any_of(skip.begin(), skip.end(), [&](const QRect &r) { return r.contains(x, y); }))
                continue;
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            same += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) <= 48;
            ++all;
        }
    return all ? double(same) / all : 0;
}

class WifiPagesE2E : public ProgramWalk
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramWalk::SetUp());
        ASSERT_TRUE(box->CopyBesideProgram(QStringLiteral("libZelcor.so"))) << "no thumbnail library";
        const QString pictures = box->FilePath(QStringLiteral("camera"));
        ASSERT_TRUE(QDir().mkpath(pictures));
        QImage board(640, 480, QImage::Format_RGB32);
        board.fill(kBoard);
        ASSERT_TRUE(board.save(QDir(pictures).filePath(QStringLiteral("board.png"))));
        ASSERT_NO_FATAL_FAILURE(StartCamera({QStringLiteral("--format"), QStringLiteral("jpeg"), QStringLiteral("--res"),
                                             QStringLiteral("640x480@15"), QStringLiteral("--images"), pictures}));
        PaintDesktop();
        ASSERT_NO_FATAL_FAILURE(Launch());
        ASSERT_NO_FATAL_FAILURE(FindPalette());
        // The floating toolbars and the wheel's tips change with the pointer.
        toolbars = {windows.wheel.adjusted(-160, -160, 160, 160), palette.second.adjusted(-20, -20, 20, 20)};
        ASSERT_TRUE(Poll([&] { return CountPixels(Shot(QStringLiteral("start")), windows.main, Board) > 100000; }, 60s))
            << "no live picture";
    }

    // The screen now; kept under the pass's name where screenshots are kept.
    QImage Shot(const QString &name)
    {
        return KeptShot(QStringLiteral("wifi-pages-%1-%2.png")
                            .arg(Composited() ? QLatin1String("composited") : QLatin1String("plain"), name),
                        *box, env);
    }

    // The pointer where it changes nothing on any page.
    void PointerAside()
    {
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("2"), QString::number(windows.main.center().y())}, env);
    }

    // A click, then the pointer aside.
    void ClickAt(QPoint at)
    {
        Click(at, env);
        PointerAside();
    }

    bool Sector(int uID, const std::function<bool()> &shown) { return OpenBySector(windows.wheel, uID, shown, env); }

    // A box of the program answered with Return once it holds the keyboard; true once it went.
    bool AnswerBox(const QString &id)
    {
        if (!Poll([&] { return FocusedWindow(env) == id; }, 5s)) {
            Xdotool({QStringLiteral("windowactivate"), id}, env);
            if (!Poll([&] { return FocusedWindow(env) == id; }, 5s))
                return false;
        }
        Xdotool({QStringLiteral("key"), QStringLiteral("Return")}, env);
        return Poll([&] { return !WindowIds(pid, env).contains(id); }, 10s);
    }

    // How many of the thumbnail's pixels show the snapshot's colour.
    int ThumbPixels(const QImage &shot) const { return CountPixels(shot, thumb, Board); }
    bool ThumbShows(const QImage &shot) const { return ThumbPixels(shot) > thumb.width() * thumb.height() / 2; }

    // The screen once it stands still (the live picture's frame number aside): every shot
    // alike for a second.
    QImage Steady(const QString &name)
    {
        QImage last = Shot(name), now;
        QElapsedTimer still;
        still.start();
        Poll([&] {
            now = Shot(name);
            if (Alike(last, now, toolbars) <= 0.98)
                still.restart();
            last = now;
            return still.elapsed() >= 1000;
        }, 20s);
        return last;
    }

    bool Shows(const QImage &page, const QString &name, double *alike = nullptr)
    {
        const double a = Alike(Shot(name), page, toolbars);
        if (alike)
            *alike = a;
        return a > 0.95;
    }

    // A tool of the palette, pressed once: the program shows it taken, its button chosen (the
    // blue square behind it) or, without a compositor, the full-screen layer that takes the
    // tool's presses over a picture of the desktop.
    bool ChooseTool(int uID)
    {
        const auto at = PaletteButton(palette.second, uID);
        if (!at)
            return false;
        const QRect button(*at - QPoint(14, 14), QSize(28, 28));
        const auto chosen = [](QColor c) { return c.blue() > 120 && c.blue() > c.red() + 60 && c.red() < 90; };
        const QStringList before = WindowIds(pid, env);
        Click(*at, env);
        const auto layer = [&] {
            for (const auto &[id, g] : VisibleWindows(pid, env))
                if (!before.contains(id) && g.width() >= 1000 && g.height() >= 700)
                    return true;
            return false;
        };
        return Poll([&] { return CountPixels(Shot(QStringLiteral("tool")), button, chosen) > 100 || layer(); }, 10s);
    }

    QList<QRect> toolbars;
    // The snapshot's thumbnail on the directory page.
    QRect thumb;
};

TEST_P(WifiPagesE2E, TheViewerOpenedFromTheDirectoryPageGivesWayToEveryPageOfTheWheel)
{
    // A snapshot of the live picture: the work folder's only picture. A click a busy machine
    // lost is given again. When the camera's pictures paused for a moment there, the program
    // refuses the snapshot in a box of its own, modal: it is answered (given the keyboard
    // first where the window manager left it without) and the snapshot asked for again. A box
    // left standing would take every later click on the bar.
    // The window is measured again before each click: a late maximise moves the bar.
    const QRect started = windows.main;
    const auto saved = [&] { return !Pictures(box->home).isEmpty(); };
    int clicks = 0, refusals = 0;
    QString standing;
    ASSERT_TRUE(Poll([&] {
        if (saved())
            return true;
        if (const QRect now = AbsoluteGeometry(windows.mainId, env); now.width() >= 500)
            windows.main = now;
        const QStringList before = WindowIds(pid, env);
        ClickAt(QPoint(windows.main.right() - (1024 - 875) + 20, windows.main.bottom() - 35));
        ++clicks;
        QString refusal;
        Poll([&] { return saved() || !(refusal = NewBoxWindow(pid, before, env)).isEmpty(); }, 10s);
        if (!saved() && !refusal.isEmpty()) {
            ++refusals;
            standing = AnswerBox(refusal) ? QString() : refusal;
        }
        return saved();
    }, 60s)) << "no snapshot after " << clicks << " clicks on its button; " << refusals << " refusals"
             << (standing.isEmpty() ? "" : ", the last one still standing") << "; the window at "
             << started.x() << "," << started.y() << " " << started.width() << "x" << started.height() << ", now at "
             << windows.main.x() << "," << windows.main.y() << " " << windows.main.width() << "x"
             << windows.main.height();
    // Its tip holds the program's input until it is closed.
    ASSERT_TRUE(DismissWifiSnapTip(pid, env)) << "no snapshot tip to close";

    // Each page as its sector shows it, the directory page with the snapshot's thumbnail
    // chosen (its preview shows).
    const QRect thumbnails(windows.main.left() + 310, windows.main.top() + 24, windows.main.width() - 320, 300);
    ASSERT_TRUE(Sector(kDirectory, [&] {
        const QImage shot = Shot(QStringLiteral("directory-start"));
        thumb = QRect();
        for (int y = thumbnails.top(); y <= thumbnails.bottom(); ++y)
            for (int x = thumbnails.left(); x <= thumbnails.right(); ++x)
                if (Board(shot.pixelColor(x, y)))
                    thumb |= QRect(x, y, 1, 1);
        // Thumbnail-sized: the video page's live picture, still there at the first looks after
        // the click on a loaded machine, fills the same place in the same colour.
        return thumb.width() > 60 && thumb.height() > 40 && thumb.width() <= 200 && thumb.height() <= 160;
    })) << "no thumbnail of the snapshot";
    ClickAt(thumb.center());
    std::map<int, QImage> pages;
    pages[kDirectory] = Steady(QStringLiteral("directory"));
    const struct {
        int sector;
        const char *name;
    } others[] = {{kComparison, "comparison"}, {kSnapshotPage, "snapshot-page"}, {kDesktop, "desktop"}, {kVideo, "video"}};
    for (const auto &p : others) {
        const QImage before = Shot(QStringLiteral("before-") + QLatin1String(p.name));
        ASSERT_TRUE(Sector(p.sector, [&] { return Alike(Shot(QLatin1String(p.name)), before, toolbars) < 0.97; }))
            << "the " << p.name << " sector changed nothing";
        pages[p.sector] = Steady(QLatin1String(p.name));
    }
    // The pages cover the window to its right and bottom edges: no line of green shows there.
    const QRect edges[] = {QRect(windows.main.right() - 1, windows.main.top(), 2, windows.main.height()),
                           QRect(windows.main.left(), windows.main.bottom() - 1, windows.main.width(), 2)};
    for (const int page : {kVideo, kDirectory})
        for (const QRect &edge : edges)
            EXPECT_EQ(CountPixels(pages[page], edge, SwitcherGreen), 0)
                << "page " << page << ", edge at " << edge.x() << "," << edge.y();

    // The viewer, opened from the directory page each time, then left through a sector: the
    // page of that sector shows, as it did before.
    const struct {
        int sector;
        const char *name;
    } leaves[] = {{kVideo, "video"}, {kDirectory, "directory"}, {kComparison, "comparison"},
                  {kSnapshotPage, "snapshot-page"}, {kDesktop, "desktop"}};
    // The page lists its folder anew each time it shows: the thumbnail is waited for, since the
    // page looks alike without it.
    const auto directoryWithThumb = [&] {
        const QImage shot = Shot(QStringLiteral("directory-again"));
        return Alike(shot, pages[kDirectory], toolbars) > 0.95 && ThumbShows(shot);
    };
    for (const auto &leave : leaves) {
        SCOPED_TRACE(leave.name);
        ASSERT_TRUE(Sector(kDirectory, directoryWithThumb)) << "the directory page does not show with the thumbnail";
        QImage viewer;
        bool opened = false;
        for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
            ASSERT_TRUE(Poll(directoryWithThumb, 15s))
                << "after a double click that opened no viewer, the directory page with its thumbnail does not show";
            ASSERT_TRUE(DoubleClick(thumb.center(), env)) << "the double click was not taken";
            PointerAside();
            opened = Poll([&] {
                viewer = Shot(QStringLiteral("viewer"));
                return CountPixels(viewer, windows.main, Board) > 350000;
            }, 15s);
        }
        ASSERT_TRUE(opened) << "the viewer did not open: " << CountPixels(viewer, windows.main, Board)
                            << " pixels of the picture on the screen, " << ThumbPixels(viewer)
                            << " of them where the thumbnail was";
        const double beforeLeaving = Alike(viewer, pages[leave.sector], toolbars);
        double alike = 0;
        const QString name = QStringLiteral("left-to-") + QLatin1String(leave.name);
        EXPECT_TRUE(Sector(leave.sector, [&] { return Shows(pages[leave.sector], name, &alike); }))
            << "the " << leave.name << " page does not show: " << alike << " of it alike (the viewer: " << beforeLeaving
            << ")";
    }
}

TEST_P(WifiPagesE2E, DesktopPageStrokeTextAtTheFirstPressAndCtrlFBackToTheVideoPage)
{
    ASSERT_TRUE(Sector(kDesktop, [&] { return CountPixels(Shot(QStringLiteral("desktop")), windows.main, Board) < 20000; }))
        << "the desktop page did not open";
    // Where the palette settles: the same place at two looks in a row.
    ASSERT_TRUE(Poll([&] {
        const Window before = palette;
        palette = FindWindow(pid, IsPalette, env);
        return !palette.first.isEmpty() && palette == before;
    }, 10s)) << "no palette on the desktop page";

    // A stroke with the first pen.
    const QRect area(60, 120, 400, 300);
    ASSERT_TRUE(ChooseTool(kPen1)) << "the first pen was not chosen";
    QStringList drag{QStringLiteral("mousemove"), QString::number(area.left() + 20), QString::number(area.top() + 20),
                     QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int i = 1; i <= 6; ++i)
        drag << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mousemove")
             << QString::number(area.left() + 20 + 50 * i) << QString::number(area.top() + 20 + 8 * (i % 2));
    drag << QStringLiteral("mouseup") << QStringLiteral("1");
    Xdotool(drag, env);
    const QRect strokeBox(area.left() + 10, area.top() + 10, 330, 40);
    EXPECT_TRUE(Poll([&] { return CountPixels(Shot(QStringLiteral("stroke")), strokeBox, Red) > 200; }, 10s))
        << "no stroke";

    // One press with the text tool: the box opens above the layers and takes what is typed.
    ASSERT_TRUE(ChooseTool(kText)) << "the text tool was not chosen";
    const QPoint at(area.left() + 40, area.top() + 160);
    const QRect textBox(at.x() - 4, at.y() - 4, 140, 50);
    const int before = CountPixels(Shot(QStringLiteral("text-before")), textBox, Red);
    EXPECT_TRUE(TypeIntoNewBox(pid, at, QStringLiteral("Hi"),
                               [&] { return CountPixels(Shot(QStringLiteral("typed")), textBox, Red) > before + 30; }, env))
        << "what was typed does not show";
    // Back to the pen (the palette has the keyboard now): the text stays as a mark.
    ASSERT_TRUE(ClickPalette(palette, kPen1, env));
    EXPECT_TRUE(Poll([&] { return CountPixels(Shot(QStringLiteral("text")), textBox, Red) > before + 30; }, 10s))
        << "no text mark";

    // Ctrl+F from the program's window that has the keyboard: the live picture is back.
    Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+f")}, env);
    EXPECT_TRUE(Poll([&] { return CountPixels(Shot(QStringLiteral("ctrl-f")), windows.main, Board) > 200000; }, 15s))
        << "Ctrl+F left the desktop page in place";
    EXPECT_EQ(CountPixels(Shot(QStringLiteral("video")), strokeBox, Red), 0) << "the marks stayed over the video page";
}

INSTANTIATE_TEST_SUITE_P(Desktops, WifiPagesE2E, OnBothDesktops(Program::Wifi), WalkName);

} // namespace
