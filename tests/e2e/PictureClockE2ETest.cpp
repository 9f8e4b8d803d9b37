// The demo camera's clock on the USB program's video page at start, on screens of several sizes
// and on both desktops: where the camera draws it on its picture, as the page lays the picture
// out, neither the palette nor the wheel stands over it, and its seconds are seen to change.
// Every process the test starts is stopped by its pid.
#include "DemoScene.h"
#include "ProgramWalk.h"
#include "ScreenPixels.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

std::string Describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// A rectangle reaching into a circle.
bool ReachesInto(const QRect &r, QPoint centre, int radius)
{
    const int dx = std::max({r.left() - centre.x(), 0, centre.x() - r.right()});
    const int dy = std::max({r.top() - centre.y(), 0, centre.y() - r.bottom()});
    return dx * dx + dy * dy < radius * radius;
}

// The camera picture on the page: the box of the pixels in view that are not the page's white,
// outside the toolbars' windows.
QRect PictureOnScreen(const QImage &shot, const QRect &view, const QList<QRect> &toolbars)
{
    QRect box;
    for (int y = view.top(); y <= view.bottom(); ++y)
        for (int x = view.left(); x <= view.right(); ++x) {
            const QPoint p(x, y);
            if (qGray(shot.pixel(p)) < 235
                && std::none_of(toolbars.begin(), toolbars.end(), [&](const QRect &t) { return t.contains(p); }))
                box |= QRect(p, QSize(1, 1));
        }
    return box;
}

class PictureClockWalk : public ProgramWalk
{
protected:
    void WalkTheClock()
    {
        ASSERT_NO_FATAL_FAILURE(Launch(false));
        // The toolbars at the screen's scale: the wheel a square window, the palette a tall one.
        Window wheel;
        ASSERT_TRUE(Poll(
            [&] {
                wheel = FindWindow(
                    pid, [](const QRect &g) { return std::abs(g.width() - g.height()) < 10 && g.width() > 90 && g.width() < 260; },
                    env);
                palette = FindWindow(
                    pid, [](const QRect &g) { return g.width() > 100 && g.width() < 330 && g.height() > 250 && g.height() < 560; },
                    env);
                return !wheel.first.isEmpty() && !palette.first.isEmpty();
            },
            20s))
            << "no wheel or palette";
        const double s = wheel.second.width() / 160.0;

        // What the toolbars paint: the palette right of the strip its window keeps clear, the
        // wheel's disc; the view above the bottom bar.
        const QRect paletteDrawn = palette.second.adjusted(int(100 * s), 0, 0, 0);
        const QPoint wheelCentre = wheel.second.center();
        const int wheelRadius = int(78 * s);
        const QRect view(windows.main.left(), windows.main.top(), windows.main.width(),
                         windows.main.height() - int(69 * s) - 4);
        // The page shows the camera's picture once it has laid it out.
        QImage first;
        QRect picture;
        ASSERT_TRUE(Poll(
            [&] {
                first = WalkShot(QStringLiteral("clock"), QString::fromStdString(screenSize));
                picture = PictureOnScreen(first, view, {palette.second, wheel.second});
                return picture.width() > 100 && picture.height() > 100;
            },
            30s))
            << "no picture on the page";
        // The camera's own clock box, in the picture's proportions (it scales with the frame).
        const cv::Rect c = ov::DemoScene::clockBox(picture.width() * 10, picture.height() * 10);
        const QRect clock(picture.left() + c.x / 10, picture.top() + c.y / 10, c.width / 10, c.height / 10);
        SCOPED_TRACE(testing::Message() << "picture " << Describe(picture) << ", clock " << Describe(clock));
        EXPECT_TRUE(view.contains(clock)) << "the clock lies off the page's view";
        EXPECT_FALSE(clock.intersects(paletteDrawn)) << "the palette at " << Describe(paletteDrawn) << " covers it";
        EXPECT_FALSE(ReachesInto(clock, wheelCentre, wheelRadius)) << "the wheel at " << Describe(wheel.second) << " covers it";
        // Its seconds, the right quarter of the box, are seen to change.
        const QRect seconds(clock.left() + clock.width() * 3 / 4, clock.top(), clock.width() / 4, clock.height());
        EXPECT_TRUE(Poll(
            [&] {
                const QImage now = GrabScreen(env.value(QStringLiteral("DISPLAY")));
                int changed = 0;
                for (int y = seconds.top(); y <= seconds.bottom(); ++y)
                    for (int x = seconds.left(); x <= seconds.right(); ++x)
                        changed += std::abs(qGray(now.pixel(x, y)) - qGray(first.pixel(x, y))) > 50;
                return changed >= 5;
            },
            10s))
            << "the clock's seconds do not change on the screen";
    }
};

// One screen size each.
template <int Width, int Height>
class PictureClockOn : public PictureClockWalk
{
public:
    PictureClockOn() { screenSize = std::to_string(Width) + "x" + std::to_string(Height); }
};
using PictureClock800x600 = PictureClockOn<800, 600>;
using PictureClock1024x768 = PictureClockOn<1024, 768>;
using PictureClock1366x768 = PictureClockOn<1366, 768>;
using PictureClock1920x1080 = PictureClockOn<1920, 1080>;

TEST_P(PictureClock800x600, TheClockShowsClearOfTheToolbars) { WalkTheClock(); }
TEST_P(PictureClock1024x768, TheClockShowsClearOfTheToolbars) { WalkTheClock(); }
TEST_P(PictureClock1366x768, TheClockShowsClearOfTheToolbars) { WalkTheClock(); }
TEST_P(PictureClock1920x1080, TheClockShowsClearOfTheToolbars) { WalkTheClock(); }

INSTANTIATE_TEST_SUITE_P(Desktops, PictureClock800x600, OnBothDesktops(Program::Usb), WalkName);
INSTANTIATE_TEST_SUITE_P(Desktops, PictureClock1024x768, OnBothDesktops(Program::Usb), WalkName);
INSTANTIATE_TEST_SUITE_P(Desktops, PictureClock1366x768, OnBothDesktops(Program::Usb), WalkName);
INSTANTIATE_TEST_SUITE_P(Desktops, PictureClock1920x1080, OnBothDesktops(Program::Usb), WalkName);

} // namespace
