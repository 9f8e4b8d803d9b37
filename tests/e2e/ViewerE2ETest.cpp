// The picture viewer and the snapshot tip as a teacher meets them in both programs on openbox
// with and without a compositor, with a work folder of about 280 bytes (lesson folders nested in
// the teacher's own): the tip stays on the screen; the viewer opened from its link shows the busy
// cursor under the pointer at rest while a large picture decodes, and the pointer's own after, as
// it does opened on a large picture from the directory page under the pointer that rests there;
// both hands, the right one clear of the annotation palette, go to the previous and the next
// picture. Judged from the screen and the cursor the X server shows; screenshots kept in
// LUMARO_SHOT_DIR. Every process is stopped by its pid.
#include "BottomBarButton.h"
#include "CommandIds.h"
#include "ComparisonPanes.h"
#include "LivePicture.h"
#include "ProgramWalk.h"
#include "ScreenPixels.h"
#include "WifiBarButton.h"
#include "WifiSnapTip.h"

#include <X11/Xlib.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/extensions/Xfixes.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

const QColor kFirst(250, 200, 40);   // the folder's first picture, small
const QColor kNext(60, 170, 230);    // its next, large enough to take a while to decode
const QColor kViewerGrey(200, 200, 200); // the viewer with no picture

bool Near(QColor a, QColor b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

template <typename Pixel>
QImage CursorPicture(int width, int height, const Pixel *pixels)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, QRgb(pixels[y * width + x]));
    return image;
}

// The cursor the X server shows, as its pixels.
class ShownCursor
{
public:
    explicit ShownCursor(const QString &display)
        : m_display(XOpenDisplay(display.toLocal8Bit().constData()), &XCloseDisplay)
    {
    }
    bool ok() const { return bool(m_display); }
    QImage read() const
    {
        XFixesCursorImage *c = m_display ? XFixesGetCursorImage(m_display.get()) : nullptr;
        if (!c)
            return {};
        QImage image = CursorPicture(c->width, c->height, c->pixels);
        XFree(c);
        return image;
    }
    // The frames of the cursor theme's busy cursor (the arrow with a spinner, the first of the
    // names Qt asks the theme for) at a size the server shows.
    QList<QImage> busyFrames(int size) const
    {
        QList<QImage> frames;
        if (!m_display)
            return frames;
        XcursorImages *images = XcursorLibraryLoadImages("left_ptr_watch", XcursorGetTheme(m_display.get()), size);
        for (int i = 0; images && i < images->nimage; ++i)
            frames << CursorPicture(int(images->images[i]->width), int(images->images[i]->height),
                                    images->images[i]->pixels);
        if (images)
            XcursorImagesDestroy(images);
        return frames;
    }

private:
    std::unique_ptr<Display, int (*)(Display *)> m_display;
};

class ViewerE2E : public ProgramWalk
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramWalk::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartWifiProgramsCamera());
        ASSERT_NO_FATAL_FAILURE(UseLongWorkFolder(folder));
    }

    QImage Shot(const QString &name)
    {
        return WalkShot(QStringLiteral("viewer"), name);
    }

    // Where a colour shows on the screen, within `area`.
    static QRect Where(const QImage &shot, const QRect &area, const std::function<bool(QColor)> &match)
    {
        QRect found;
        for (int y = std::max(area.top(), 0); y <= std::min(area.bottom(), shot.height() - 1); ++y)
            for (int x = std::max(area.left(), 0); x <= std::min(area.right(), shot.width() - 1); ++x)
                if (match(shot.pixelColor(x, y)))
                    found |= QRect(x, y, 1, 1);
        return found;
    }

    // A hand lies over the picture: the picture's colour under its translucent dark disc.
    static std::function<bool(QColor)> UnderAHand(QColor picture)
    {
        const auto mix = [](int p, int d) { return (p * 105 + d * 150) / 255; };
        const QColor shaded(mix(picture.red(), 38), mix(picture.green(), 52), mix(picture.blue(), 70));
        return [shaded](QColor c) { return Near(c, shaded, 10); };
    }

    // The picture fills most of the screen.
    bool Shows(const QImage &shot, QColor picture) const
    {
        return CountPixels(shot, QRect(0, 0, 1024, 768), [&](QColor c) { return Near(c, picture); }) > 300000;
    }

    // A snapshot of the camera's picture, its tip naming it.
    void SnapshotWithItsTip()
    {
        const QRect main = windows.main;
        ASSERT_TRUE(WaitForLivePicture(main, box->ShotPath(QStringLiteral("live.png")), env)) << "no camera picture";
        // The snapshot button where each program's bottom bar places it at scale 1.
        const std::optional<QPoint> snapshot = Wifi() ? std::optional<QPoint>(WifiBarButton(main, 870))
                                                      : BottomBarButton(main, CommandIds::Scan);
        ASSERT_TRUE(snapshot.has_value());
        before = Shot(QStringLiteral("tip-before"));
        const int redBefore = CountPixels(before, kScreen, Alert);
        bool tip = false;
        for (int attempt = 0; attempt < 3 && !tip; ++attempt) {
            Click(*snapshot, env);
            tip = Poll(
                [&] {
                    withTip = Shot(QStringLiteral("tip"));
                    return CountPixels(withTip, kScreen, Alert) > redBefore + 300;
                },
                15s);
        }
        ASSERT_TRUE(tip) << "no tip naming the file";
    }

    // Where pixels of a colour show with the tip that did not before.
    QRect NewPixels(const std::function<bool(QColor)> &colour) const
    {
        QRect found;
        for (int y = 0; y < withTip.height(); ++y)
            for (int x = 0; x < withTip.width(); ++x)
                if (colour(withTip.pixelColor(x, y)) && !colour(before.pixelColor(x, y)))
                    found |= QRect(x, y, 1, 1);
        return found;
    }

    // A picture large, and with lines that keep it from compressing to nothing: its decode
    // takes a while.
    static void SaveLarge(const QString &path)
    {
        QImage next(5000, 4000, QImage::Format_RGB32);
        next.fill(kNext);
        QPainter p(&next);
        p.setPen(QPen(kNext.darker(104), 1));
        for (int y = 0; y < next.height(); y += 3)
            p.drawLine(0, y, next.width(), y + (y % 7));
        p.end();
        ASSERT_TRUE(next.save(path));
    }

    // What the pointer at rest shows while the viewer waits for the large picture, from the
    // press that asked for it until the picture shows.
    struct Wait
    {
        bool waited = false; // the viewer was seen waiting, its grey without a picture
        bool busy = false;   // the busy cursor was read while it was
        bool shown = false;  // the picture came
    };
    Wait WatchWait(const ShownCursor &cursor, const QList<QImage> &busyFrames)
    {
        Wait wait;
        Poll(
            [&] {
                const QImage shot = Shot(QStringLiteral("waiting"));
                wait.shown = Shows(shot, kNext);
                const auto grey = [](QColor c) { return Near(c, kViewerGrey, 3); };
                if (!wait.shown && CountPixels(shot, kScreen, grey) > 300000) {
                    wait.waited = true;
                    wait.busy = wait.busy || busyFrames.contains(cursor.read());
                }
                return wait.shown;
            },
            30s);
        return wait;
    }

    static constexpr QRect kScreen{0, 0, 1024, 768};
    QString folder;
    QImage before, withTip; // the screen before the snapshot and with its tip
};

// A snapshot opened in the viewer from its tip's link, in a folder that also holds a small and a
// large picture named before it: the left hand (at the screen's left edge) goes to the large one
// under the busy cursor, the pointer at rest on the hand, and the pointer's own cursor comes back
// with the picture; the left hand again to the small one; then the right hand, found beside the
// palette rather than under it, to the large one again.
TEST_P(ViewerE2E, BothHandsReachTheirPicturesBesideThePaletteUnderTheBusyCursor)
{
    {
        QImage first(800, 600, QImage::Format_RGB32);
        first.fill(kFirst);
        ASSERT_TRUE(first.save(folder + QStringLiteral("/0-first.png")));
    }
    ASSERT_NO_FATAL_FAILURE(SaveLarge(folder + QStringLiteral("/1-next.png")));
    PaintDesktop();
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(FindPalette());
    const ShownCursor cursor(env.value(QStringLiteral("DISPLAY")));
    ASSERT_TRUE(cursor.ok());
    ASSERT_NO_FATAL_FAILURE(SnapshotWithItsTip());

    // The tip's first link (blue, below the path, left of the tip's middle) opens the snapshot in
    // the viewer; the USB tip goes by itself after a few seconds, so the link is taken at once.
    const QRect path = NewPixels(Alert);
    const QRect links = NewPixels(Link) & QRect(path.left(), path.bottom(), path.width(), 40);
    ASSERT_GT(links.width(), 40) << "no links on the tip";
    // The pointer's own cursor, the tip's arrow, read over the tip's text.
    const QPoint onTip(path.left() + 5, path.top() - 20);
    Xdotool({QStringLiteral("mousemove"), QString::number(onTip.x()), QString::number(onTip.y())}, env);
    ASSERT_TRUE(Poll([&] { return !cursor.read().isNull(); }, 5s));
    const QImage pointer = cursor.read();
    const QList<QImage> busy = cursor.busyFrames(pointer.width());
    ASSERT_FALSE(busy.isEmpty()) << "no busy cursor in the cursor theme";
    Click(QPoint(links.left() + 8, links.center().y()), env);
    // The viewer over the page: the bottom bar's left end gives way to the picture.
    const QRect barEnd(windows.main.left(), windows.main.bottom() - 60, 250, 50);
    ASSERT_TRUE(Poll([&] { return ChangedPercent(withTip, Shot(QStringLiteral("snapshot")), barEnd) > 50; }, 20s))
        << "the viewer did not open";

    // The left hand at the viewer's left edge, half way down.
    const QPoint leftHand = (Wifi() ? QPoint(0, 0) : windows.main.topLeft())
                            + QPoint(40, (Wifi() ? 768 : windows.main.height()) / 2);
    Xdotool({QStringLiteral("mousemove"), QString::number(leftHand.x()), QString::number(leftHand.y())}, env);
    ASSERT_TRUE(Poll([&] { return cursor.read() == pointer; }, 20s)) << "the snapshot's busy cursor stayed";
    Xdotool({QStringLiteral("click"), QStringLiteral("1")}, env);
    const Wait wait = WatchWait(cursor, busy);
    EXPECT_TRUE(wait.waited) << "the viewer was never seen waiting";
    EXPECT_TRUE(wait.busy) << "no busy cursor under the pointer at rest";
    ASSERT_TRUE(wait.shown) << "the left hand did nothing";
    EXPECT_TRUE(Poll([&] { return cursor.read() == pointer; }, 10s)) << "the busy cursor stayed after the picture came";
    Click(leftHand, env);
    ASSERT_TRUE(Poll([&] { return Shows(Shot(QStringLiteral("small")), kFirst); }, 30s)) << "the left hand did nothing";

    // The right hand: its dark disc over the picture, not under the palette's frame.
    const QRect paletteFrame = palette.second.adjusted(100, 0, 0, 0); // the strip left of it is bare
    QRect right;
    EXPECT_TRUE(Poll(
        [&] {
            right = Where(Shot(QStringLiteral("right-hand")), QRect(512, 0, 512, 768), UnderAHand(kFirst));
            return right.width() > 40 && !right.intersects(paletteFrame);
        },
        10s))
        << "the right hand does not show beside the palette";
    ASSERT_FALSE(right.isEmpty());
    Click(right.center(), env);
    EXPECT_TRUE(Poll([&] { return Shows(Shot(QStringLiteral("large-again")), kNext); }, 30s))
        << "the right hand did not reach the next picture";
}

// The large picture opened from the directory page by a double click on its thumbnail: the
// viewer comes up under the pointer, which rests there, and shows the busy cursor while it
// waits, the pointer's own cursor once the picture shows. The page's thumbnail window goes from
// under the pointer as the viewer opens, which Qt takes for the pointer leaving.
TEST_P(ViewerE2E, OpenedUnderAPointerAtRestItShowsTheBusyCursorWhileItWaits)
{
    ASSERT_TRUE(box->CopyBesideProgram(QStringLiteral("libZelcor.so"))) << "no thumbnail library";
    ASSERT_NO_FATAL_FAILURE(SaveLarge(folder + QStringLiteral("/large.png")));
    PaintDesktop();
    ASSERT_NO_FATAL_FAILURE(Launch());
    const ShownCursor cursor(env.value(QStringLiteral("DISPLAY")));
    ASSERT_TRUE(cursor.ok());

    // The directory page's thumbnails, right of its folder tree.
    const QRect thumbnails(windows.main.left() + 310, windows.main.top() + 24, windows.main.width() - 320, 400);
    QRect thumb;
    bool listed = false;
    for (int attempt = 0; attempt < 3 && !listed; ++attempt) {
        Click(windows.wheel.topLeft() + WheelSector(CommandIds::NavFile).center(), env);
        listed = Poll(
            [&] {
                thumb = Where(Shot(QStringLiteral("directory")), thumbnails, [](QColor c) { return Near(c, kNext); });
                return thumb.width() > 60 && thumb.height() > 40;
            },
            20s);
    }
    ASSERT_TRUE(listed) << "no thumbnail of the picture";
    const QPoint onThumb = thumb.center();
    Xdotool({QStringLiteral("mousemove"), QString::number(onThumb.x()), QString::number(onThumb.y())}, env);
    ASSERT_TRUE(Poll([&] { return !cursor.read().isNull(); }, 5s));
    const QImage pointer = cursor.read();
    const QList<QImage> busy = cursor.busyFrames(pointer.width());
    ASSERT_FALSE(busy.isEmpty()) << "no busy cursor in the cursor theme";

    ASSERT_TRUE(DoubleClick(onThumb, env)) << "the double click was not taken";
    const Wait wait = WatchWait(cursor, busy);
    EXPECT_TRUE(wait.waited) << "the viewer was never seen waiting";
    EXPECT_TRUE(wait.busy) << "no busy cursor under the pointer at rest";
    ASSERT_TRUE(wait.shown) << "the picture did not open";
    EXPECT_TRUE(Poll([&] { return cursor.read() == pointer; }, 10s)) << "the busy cursor stayed after the picture came";
}

// A snapshot saved into the long work folder: its tip lies on the screen, the path's light red text
// within it, the Wi-Fi tip (a window of its own) closed by its close button.
TEST_P(ViewerE2E, TheSnapshotTipOfALongWorkFolderStaysOnTheScreen)
{
    PaintDesktop();
    ASSERT_NO_FATAL_FAILURE(Launch(false));
    ASSERT_NO_FATAL_FAILURE(SnapshotWithItsTip());
    // The path's light red text, new on the screen, lies within it with a margin on either side: a
    // path wider than the screen ran off both edges.
    const QRect path = NewPixels(Alert);
    EXPECT_GE(path.left(), 20) << "the path starts off the screen";
    EXPECT_LE(path.right(), 1024 - 20) << "the path ends off the screen";
    if (Wifi()) {
        const e2e::Window window = WifiSnapTip(pid, env);
        ASSERT_FALSE(window.first.isEmpty()) << "the tip is no window of its own";
        EXPECT_TRUE(kScreen.contains(window.second))
            << window.second.x() << "," << window.second.y() << " " << window.second.width() << " x "
            << window.second.height();
        EXPECT_TRUE(CloseWifiSnapTip(pid, env)) << "the close button did not close the tip";
    }
}

INSTANTIATE_TEST_SUITE_P(UsbDesktops, ViewerE2E, OnBothDesktops(Program::Usb), WalkName);
INSTANTIATE_TEST_SUITE_P(WifiDesktops, ViewerE2E, OnBothDesktops(Program::Wifi), WalkName);

} // namespace
