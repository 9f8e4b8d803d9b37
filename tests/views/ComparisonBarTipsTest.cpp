// The comparison page's bottom bar: every button's tip stands whole above it on the screen,
// whatever the screen's size and the language.
#include "../controls/BarTips.h"
#include "QContrastToolBar.h"

namespace {

TEST(ComparisonBarTips, EveryTipStandsWholeAboveTheBarOnTheScreen)
{
    CheckEveryTip<QContrastToolBar>({QSize(1024, 768), QSize(1366, 768), QSize(1920, 1080)}, 10, [](const ShownTip &t) {
        // Nothing of it is cut off: not by the screen, nor by the bar's own edges.
        EXPECT_TRUE(t.screen.contains(t.balloon))
            << t.balloon.x() << "," << t.balloon.y() << " " << t.balloon.width() << "x" << t.balloon.height();
        EXPECT_TRUE(t.ownWindow || t.bar.contains(t.balloon)) << "clipped by the bar";
        EXPECT_LT(t.balloon.top(), t.bar.top()) << "not above the bar";
        EXPECT_LE(t.balloon.bottom(), t.button.center().y());
    });
}

} // namespace
