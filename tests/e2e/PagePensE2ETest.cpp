// A pen on every page of both programs, on openbox with and without a compositor: on each page
// the wheel reaches (and the viewer over the directory page) a pen of the palette is chosen and
// a stroke drawn where the page lies; the pen's colour shows there. The pages with marks of their
// own (the video page, a comparison pane holding a still) draw on them; every other page under the
// screen's layers, which come up over the page as it shows, over the viewer when it opens, and
// without a compositor with a picture of the page as it is. Judged from the screen; screenshots
// kept in LUMARO_SHOT_DIR. Every process is stopped by its pid.

#include "CommandIds.h"
#include "ComparisonPage.h"
#include "LivePicture.h"
#include "PaletteButton.h"
#include "ProgramWalk.h"
#include "ScreenPixels.h"

#include <QImage>
#include <QSettings>

#include <functional>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

// The work folder's one picture: a colour no page, pen or camera shows.
const QColor kPicture(205, 190, 120);

bool Near(QColor c, QColor to)
{
    return std::abs(c.red() - to.red()) < 16 && std::abs(c.green() - to.green()) < 16
           && std::abs(c.blue() - to.blue()) < 16;
}

bool PenRed(QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }
bool PenGreen(QColor c) { return c.green() > 200 && c.red() < 60 && c.blue() < 60; }

// The blue square a chosen palette button is drawn on.
bool ChosenBlue(QColor c) { return c.blue() > 120 && c.blue() > c.red() + 60 && c.red() < 90; }

enum class Page { Video, Comparison, Directory, Viewer, Desktop, Snapshot };

struct Row
{
    const char *name;
    Page page;
    // Whether the screen's layers carry the marks there (else the page's own live view).
    bool screenLayers;
    // The pen of the row before stays in hand through the page switch (else the select tool
    // is chosen before the switch and the pen on the page). The USB program's wheel puts the
    // select tool back at every page it opens: there the pen is chosen on the page.
    bool penKept;
    // Where the stroke goes (on the comparison page: in the first pane).
    QRect area;
};

// In this order: each page is reached from the one before, as a teacher would.
const Row kRows[] = {
    {"video", Page::Video, false, false, QRect(150, 180, 300, 110)},
    {"comparison", Page::Comparison, false, false, {}},
    {"directory", Page::Directory, true, false, QRect(60, 60, 300, 110)},
    {"viewer", Page::Viewer, true, false, QRect(390, 60, 300, 110)},
    {"desktop", Page::Desktop, true, false, QRect(60, 210, 300, 110)},
    {"snapshot-page", Page::Snapshot, true, false, QRect(390, 210, 300, 110)},
    {"directory-pen-kept", Page::Directory, true, true, QRect(60, 360, 300, 110)},
    {"desktop-pen-kept", Page::Desktop, true, true, QRect(60, 500, 300, 110)},
};

// Where the desktop shows once the main window has gone (left of the wheel, below the strokes).
constexpr QRect kDesktopSpot(420, 630, 150, 60);

class PagePensE2E : public ProgramWalk
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramWalk::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartWifiProgramsCamera());
        ASSERT_TRUE(box->CopyBesideProgram(QStringLiteral("libZelcor.so"))) << "no thumbnail library";
        const QString folder = box->home + QStringLiteral("/lessons");
        ASSERT_TRUE(QDir().mkpath(folder));
        QImage picture(800, 600, QImage::Format_RGB32);
        picture.fill(kPicture);
        ASSERT_TRUE(picture.save(folder + QStringLiteral("/plain.png")));
        QSettings ini(box->home + QStringLiteral("/.config/Lumaro/Lumaro.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("/Picture/Path"), folder);
        ini.sync();
        ASSERT_EQ(ini.status(), QSettings::NoError);
        PaintDesktop();
        // As the desktop shows on this screen (a compositing manager paints its own).
        ASSERT_TRUE(Poll([&] {
            desktop = Shot(QStringLiteral("desktop-alone")).pixelColor(kDesktopSpot.center());
            return desktop.isValid();
        }, 10s));
        ASSERT_NO_FATAL_FAILURE(LaunchToLivePicture(QStringLiteral("page-pens")));
    }

    QImage Shot(const QString &name)
    {
        return WalkShot(QStringLiteral("page-pens"), name);
    }

    bool Sector(int uID, const std::function<bool()> &shown) { return OpenBySector(windows.wheel, uID, shown, env); }

    bool MainShows() { return WindowIds(pid, env).contains(windows.mainId); }

    // The thumbnail of the work folder's picture on the directory page.
    QRect Thumbnail(const QString &name)
    {
        const QRect area(windows.main.left() + 310, windows.main.top() + 24, windows.main.width() - 320, 400);
        const QImage shot = Shot(name);
        QRect found;
        for (int y = area.top(); y <= area.bottom(); y += 2)
            for (int x = area.left(); x <= area.right(); x += 2)
                if (Near(shot.pixelColor(x, y), kPicture))
                    found |= QRect(x, y, 2, 2);
        return found;
    }

    // Brings the row's page up, shown as it is (also under the screen's layers); where on it the
    // stroke goes comes back in `area`.
    void Open(const Row &row, QRect &area)
    {
        const StartPanes panes(windows.main);
        area = row.area;
        switch (row.page) {
        case Page::Video:
            return;
        case Page::Comparison: {
            ASSERT_TRUE(OpenComparisonPage(*box, windows, env)) << "no comparison page";
            // A still scanned into the first pane: the pane's pens draw on it.
            const QRect pane = panes.pane(0).translated(windows.main.topLeft()).adjusted(20, 20, -20, -20);
            const QImage empty = Shot(QStringLiteral("comparison-empty"));
            bool scanned = false;
            for (int attempt = 0; attempt < 3 && !scanned; ++attempt) {
                Click(panes.toolbarButton(0, 301), env);
                scanned = Poll([&] { return ChangedPercent(empty, Shot(QStringLiteral("comparison-scan")), pane) > 15; }, 20s);
            }
            ASSERT_TRUE(scanned) << "no still in the first pane";
            area = QRect(pane.center() - QPoint(150, 80), QSize(300, 110));
            return;
        }
        case Page::Directory:
            ASSERT_TRUE(Sector(CommandIds::NavFile, [&] {
                thumb = Thumbnail(QStringLiteral("directory"));
                return thumb.width() > 60 && thumb.height() > 40;
            })) << "no thumbnail of the work folder's picture";
            return;
        case Page::Viewer: {
            bool opened = false;
            for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
                ASSERT_TRUE(DoubleClick(thumb.center(), env)) << "the double click was not taken";
                opened = Poll([&] {
                    return CountPixels(Shot(QStringLiteral("viewer")), QRect(0, 0, 1024, 768),
                                       [](QColor c) { return Near(c, kPicture); })
                           > 300000;
                }, 20s);
            }
            ASSERT_TRUE(opened) << "the viewer did not open";
            return;
        }
        case Page::Desktop:
            ASSERT_TRUE(Sector(CommandIds::NavDesktop, [&] {
                return !MainShows()
                       && CountPixels(Shot(QStringLiteral("desktop")), kDesktopSpot,
                                      [&](QColor c) { return Near(c, desktop); })
                              > kDesktopSpot.width() * kDesktopSpot.height() * 9 / 10;
            })) << "the desktop page does not show";
            return;
        case Page::Snapshot: {
            // A small live window of its own over the desktop.
            const auto snapshotPage = [](const QRect &g) { return g.width() >= 250 && g.width() <= 350 && g.height() >= 200 && g.height() <= 300; };
            ASSERT_TRUE(Sector(CommandIds::NavScan, [&] { return !FindWindow(pid, snapshotPage, env).first.isEmpty(); }))
                << "the snapshot page did not open";
            return;
        }
        }
    }

    // Whether the palette draws the pen's button chosen.
    bool LooksChosen(int uID, const QString &name)
    {
        const QPoint at = *PaletteButton(palette.second, uID);
        return CountPixels(Shot(name), QRect(at - QPoint(14, 14), QSize(28, 28)), ChosenBlue) > 100;
    }

    // A press and six steps across `area` from its corner, a release.
    void Stroke(const QRect &area)
    {
        QStringList stroke{QStringLiteral("mousemove"), QString::number(area.left() + 10),
                           QString::number(area.top() + 10), QStringLiteral("mousedown"), QStringLiteral("1")};
        for (int n = 1; n <= 6; ++n)
            stroke << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mousemove")
                   << QString::number(area.left() + 10 + 45 * n) << QString::number(area.top() + 10 + 15 * n);
        stroke << QStringLiteral("mouseup") << QStringLiteral("1");
        Xdotool(stroke, env);
    }

    QRect thumb;    // the directory page's thumbnail, where the viewer is opened from
    QColor desktop; // the desktop's own colour
};

TEST_P(PagePensE2E, APenChosenOnEveryPageDrawsThere)
{
    bool green = true;
    QString layer; // the screen's input layer while a pen keeps it up
    for (size_t i = 0; i < std::size(kRows); ++i) {
        const Row &row = kRows[i];
        SCOPED_TRACE(row.name);
        const QString name = QLatin1String(row.name);
        QRect area;
        ASSERT_NO_FATAL_FAILURE(Open(row, area));
        // The palette may have moved with the page (the programs place it beside the window).
        ASSERT_TRUE(Poll([&] { return !(palette = FindWindow(pid, IsPalette, env)).first.isEmpty(); }, 10s))
            << "no palette";
        const bool penKept = row.penKept && Wifi();
        if (!penKept) {
            // Rows alternate the red and the green pen: a mark left by the row before tells nothing.
            green = !green;
            const QStringList before = WindowIds(pid, env);
            ASSERT_TRUE(ClickPalette(palette, green ? CommandIds::MarkPen2 : CommandIds::MarkPen1, env));
            if (row.screenLayers) {
                // The screen's input layer comes up over the page to take the stroke.
                EXPECT_TRUE(Poll([&] {
                    for (const auto &[id, g] : VisibleWindows(pid, env))
                        if (!before.contains(id) && g.width() >= 1000 && g.height() >= 700)
                            layer = id;
                    return !layer.isEmpty();
                }, 15s)) << "no drawing layer came up over the page";
            }
        }
        const int pen = green ? CommandIds::MarkPen2 : CommandIds::MarkPen1;
        const auto colour = green ? PenGreen : PenRed;
        const int was = CountPixels(Shot(name + QStringLiteral("-before")), area, colour);
        Stroke(area);
        int now = was;
        const bool drew =
            Poll([&] { return (now = CountPixels(Shot(name + QStringLiteral("-stroke")), area, colour)) > was + 200; }, 10s);
        // A pen that cannot draw where it was chosen must not look chosen there.
        EXPECT_TRUE(drew) << "no stroke: " << was << " pixels of the pen's colour before, " << now << " after; the pen "
                          << (LooksChosen(pen, name + QStringLiteral("-pen")) ? "looks chosen" : "does not look chosen");
        if (i + 1 < std::size(kRows) && kRows[i + 1].penKept)
            continue;
        // The select tool again: the next page is reached (and the viewer opened) by clicks that
        // must not draw.
        ASSERT_TRUE(ClickPalette(palette, CommandIds::MarkSelect, env));
        if (!layer.isEmpty())
            ASSERT_TRUE(Poll([&] { return !WindowIds(pid, env).contains(layer); }, 15s)) << "the drawing layer stayed up";
        layer.clear();
    }
}

INSTANTIATE_TEST_SUITE_P(UsbDesktops, PagePensE2E, OnBothDesktops(Program::Usb), WalkName);
INSTANTIATE_TEST_SUITE_P(WifiDesktops, PagePensE2E, OnBothDesktops(Program::Wifi), WalkName);

} // namespace
