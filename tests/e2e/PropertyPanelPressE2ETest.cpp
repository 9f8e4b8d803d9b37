// A right or a middle press on the camera property panel, as a teacher makes it on openbox with
// and without a compositor: the panel goes and hands the press to the live view, and the X
// server delivers the release where it goes once the panel is gone. The picture runs on
// afterwards and the bare pointer moving over it pans nothing. Judged from the screen;
// screenshots kept in LUMARO_SHOT_DIR. Every process is stopped by its pid.

#include "CommandIds.h"
#include "BottomBarButton.h"
#include "LivePicture.h"
#include "ProgramWalk.h"
#include "ScreenPixels.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

constexpr int kPropertyPanel = CommandIds::VideoProperty;

// Sampled pixels of r that differ at all between two shots: the camera's picture differs in
// most from one frame to the next, a held one in none.
int Differing(const QImage &was, const QImage &now, const QRect &r)
{
    int n = 0;
    const QRect in = r & was.rect() & now.rect();
    for (int y = in.top(); y <= in.bottom(); y += 4)
        for (int x = in.left(); x <= in.right(); x += 4)
            n += was.pixel(x, y) != now.pixel(x, y);
    return n;
}

// Where the picture begins on a row of the view, left of its middle: the view is white around it.
int PictureLeft(const QImage &shot, const QRect &view, int y)
{
    for (int x = view.left(); x < view.center().x(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        if (c.red() < 230 || c.green() < 230 || c.blue() < 230)
            return x;
    }
    return -1;
}

class PropertyPanelPressE2E : public ProgramWalk
{
protected:
    QImage Shot(const QString &name)
    {
        return WalkShot(QStringLiteral("property-panel-press"), name);
    }
};

TEST_P(PropertyPanelPressE2E, APressWithAnotherButtonLeavesTheLiveViewRunningAndUnpressed)
{
    ASSERT_NO_FATAL_FAILURE(Launch());
    const QRect main = windows.main;
    ASSERT_TRUE(WaitForLivePicture(main, box->FilePath(QStringLiteral("live.png")), env)) << "no camera picture";
    const int barTop = main.bottom() + 1 - 69;
    // The view left of the palette and above the panel's place.
    const QRect view(main.left(), main.top(), 800, barTop - main.top() - 240);
    const QRect picture(main.left() + 100, main.top() + 150, 500, 250);
    const QRect panelArea(main.left() + 150, barTop - 200, 300, 200);
    const int rowY = view.top() + view.height() / 2;
    const int left = PictureLeft(Shot(QStringLiteral("start")), view, rowY);
    ASSERT_GE(left, 0) << "no picture in the view";

    for (const char *button : {"3", "2"}) {
        SCOPED_TRACE(button);
        const auto open = BottomBarButton(main, kPropertyPanel);
        ASSERT_TRUE(open.has_value());
        const int closed = CountPixels(Shot(QStringLiteral("closed")), panelArea, Skin);
        Click(*open, env);
        ASSERT_TRUE(Poll([&] { return CountPixels(Shot(QStringLiteral("panel")), panelArea, Skin) > closed + 3000; }, 15s))
            << "the panel did not open";

        // The other button on the panel, then the bare pointer over the picture in steps.
        const QPoint on(main.left() + 300, barTop - 100);
        Xdotool({QStringLiteral("mousemove"), QString::number(on.x()), QString::number(on.y()), QStringLiteral("click"),
                 QString::fromLatin1(button)},
                env);
        ASSERT_TRUE(Poll([&] { return CountPixels(Shot(QStringLiteral("pressed")), panelArea, Skin) < closed + 1000; }, 15s))
            << "the panel stayed";
        QStringList steps;
        for (int i = 1; i <= 5; ++i)
            steps << QStringLiteral("mousemove") << QString::number(on.x() + 40 * i) << QString::number(on.y() - 40 * i)
                  << QStringLiteral("sleep") << QStringLiteral("0.1");
        Xdotool(steps, env);

        const QImage after = Shot(QStringLiteral("moved"));
        EXPECT_EQ(PictureLeft(after, view, rowY), left) << "the bare pointer panned the picture";
        int differing = 0;
        EXPECT_TRUE(Poll([&] { return (differing = Differing(after, Shot(QStringLiteral("running")), picture)) > 1000; }, 10s))
            << "the picture stands still: " << differing << " samples changed";
    }
}

// Only the USB program has the property panel.
INSTANTIATE_TEST_SUITE_P(Desktops, PropertyPanelPressE2E, OnBothDesktops(Program::Usb), WalkName);

} // namespace
