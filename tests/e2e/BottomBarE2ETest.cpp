// The video page's bottom bar in both programs on openbox with and without a compositor: a
// button's hover look goes when the pointer leaves the bar for the page, and a drag of the zoom
// handle past the track's right end shows 600 %. Judged from the screen (the zoom text read by
// the OCR tool); screenshots kept in LUMARO_SHOT_DIR. Every process is stopped by its pid.

#include "BottomBarButton.h"
#include "CommandIds.h"
#include "LivePicture.h"
#include "ProgramWalk.h"
#include "ScreenPixels.h"
#include "ScreenText.h"
#include "WifiBarButton.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

class BottomBarE2E : public ProgramWalk
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramWalk::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartWifiProgramsCamera());
        ASSERT_NO_FATAL_FAILURE(LaunchToLivePicture(QStringLiteral("bottom-bar"), false));
    }

    QImage Shot(const QString &name)
    {
        return WalkShot(QStringLiteral("bottom-bar"), name);
    }

    void MoveTo(QPoint p) { Xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())}, env); }

    // The fit-to-window button's centre (X 635 in the Wi-Fi layout).
    QPoint FitButton() const
    {
        if (Wifi())
            return WifiBarButton(windows.main, 635);
        return BottomBarButton(windows.main, CommandIds::FitWindow).value_or(QPoint());
    }

    // The zoom track: 576 (USB) or 531 (Wi-Fi) design pixels left of the bar's right edge,
    // 40 below the bar's top, 90 x 5.
    QRect ZoomTrack() const
    {
        const QRect &m = windows.main;
        return QRect(m.left() + m.width() - (Wifi() ? 531 : 576), m.top() + m.height() - 69 + 40, 90, 5);
    }
};

TEST_P(BottomBarE2E, AButtonsHoverLookGoesWhenThePointerLeavesTheBar)
{
    const QPoint button = FitButton();
    ASSERT_FALSE(button.isNull());
    const QRect look(button - QPoint(18, 18), QSize(36, 36));
    const QPoint onPage(button.x(), windows.main.top() + windows.main.height() / 2);
    MoveTo(onPage);
    const QImage normal = Shot(QStringLiteral("normal"));

    Xdotool({QStringLiteral("mousemove"), QString::number(button.x()), QString::number(button.y()),
             QStringLiteral("sleep"), QStringLiteral("0.05"), QStringLiteral("mousemove"),
             QString::number(button.x() + 1), QString::number(button.y() + 1)},
            env);
    ASSERT_TRUE(Poll([&] { return ChangedSamples(normal, Shot(QStringLiteral("hovered")), look) > 5; }, 10s))
        << "no hover look";

    // Straight up onto the page: the bar is left, and nothing moves over it again.
    MoveTo(onPage);
    int changed = 0;
    int inARow = 0;
    EXPECT_TRUE(Poll([&] { return (inARow = (changed = ChangedSamples(normal, Shot(QStringLiteral("left")), look)) == 0 ? inARow + 1 : 0) >= 2; },
                     5s))
        << "the hover look stayed: " << changed << " samples differ from the normal look";
}

TEST_P(BottomBarE2E, AZoomDragPastTheTrackEndShowsSixHundred)
{
    const QRect track = ZoomTrack();
    const int y = track.center().y();
    // From the handle at 48 % along the track, over its last column, then past its end.
    QStringList drag{QStringLiteral("mousemove"), QString::number(track.left() + 5), QString::number(y),
                     QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int x : {track.left() + 40, track.left() + 80, track.right(), track.right() + 30, track.right() + 60})
        drag << QStringLiteral("sleep") << QStringLiteral("0.1") << QStringLiteral("mousemove") << QString::number(x)
             << QString::number(y);
    drag << QStringLiteral("mouseup") << QStringLiteral("1");
    Xdotool(drag, env);
    MoveTo(QPoint(track.center().x(), windows.main.top() + windows.main.height() / 2));

    const QRect text(track.left(), track.top() - 22, track.width(), 19);
    QString read;
    EXPECT_TRUE(Poll(
        [&] {
            read = ReadPicture(Shot(QStringLiteral("zoom")).copy(text), box->FilePath(QStringLiteral("zoom-text.png")),
                               QStringLiteral("0123456789%"))
                       .remove(u' ');
            return read == QLatin1String("600%");
        },
        30s))
        << "the zoom reads " << read.toStdString();
}

INSTANTIATE_TEST_SUITE_P(UsbDesktops, BottomBarE2E, OnBothDesktops(Program::Usb), WalkName);
INSTANTIATE_TEST_SUITE_P(WifiDesktops, BottomBarE2E, OnBothDesktops(Program::Wifi), WalkName);

} // namespace
