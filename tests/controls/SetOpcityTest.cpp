/*
 * Checks the opacity panel alone and as the popup of a curtain. The panel pulls its starting
 * colour from a callback when shown and reports changes through opcityChanged as a percentage,
 * which the tests compare with 0 to 255 alpha values.
 */
#include "QCurtain.h"
#include "QSetOpcity.h"
#include "ScreenMetrics.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

class SetOpcityTest : public ::testing::Test
{
protected:
    void SetUp() override { InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768)); }
};

TEST_F(SetOpcityTest, ShowingReadsTheOwnersAlpha)
{
    struct Case { std::optional<QColor> colour; int value; };
    // The order matters because one panel serves all cases: the last expects the 0 left by the
    // case before it. Alpha 128 is 50.2 percent, read as 50.
    const Case cases[] = {
        {QColor(10, 20, 30, 255), 100}, {QColor(10, 20, 30, 128), 50}, {QColor(0, 0, 0, 0), 0},
        {std::nullopt, 0}, // no current pen: the last percentage stays
    };
    std::optional<QColor> source;
    // Captured by reference, so each new source colour is seen at the next show.
    QSetOpcity panel([&source] { return source; });
    for (const Case &c : cases) {
        source = c.colour;
        panel.show();
        EXPECT_EQ(panel.GetValue(), c.value);
        panel.hide();
    }
}

TEST_F(SetOpcityTest, PressesAndMovesReportOnlyInsideTheFrame)
{
    QSetOpcity panel([] { return std::optional<QColor>(QColor(255, 0, 0, 255)); });
    panel.show();
    QSignalSpy spy(&panel, &QSetOpcity::opcityChanged);
    const QRect track = panel.TrackRect();
    const int y = track.center().y();
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(2, 2)); // outside the frame
    EXPECT_EQ(spy.count(), 0);
    QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(track.left() + 1, y));
    // Stops the test here if nothing was reported, since last() needs a non-empty list.
    ASSERT_EQ(spy.count(), 1);
    const int low = spy.last().at(0).toInt();
    QTest::mouseMove(&panel, QPoint(track.right(), y));
    ASSERT_EQ(spy.count(), 2);
    const int high = spy.last().at(0).toInt();
    QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(track.right(), y));
    EXPECT_EQ(spy.count(), 2); // the release reports nothing
    EXPECT_LT(low, high);
    for (int v : {low, high}) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 100);
    }
    EXPECT_EQ(panel.GetPreviewColor(), QColor(255, 0, 0, high * 255 / 100));
}

TEST_F(SetOpcityTest, CurtainPanelSetsTheShadeAlpha)
{
    QCurtain curtain([] { return QRect(0, 0, 800, 600); });
    curtain.setGeometry(QRect(0, 0, 800, 600));
    curtain.setOpacitySlot();
    QSetOpcity *panel = curtain.GetOpacityPopup();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetValue(), 100);
    EXPECT_EQ(panel->pos(), QPoint(400 - panel->width() / 2, 300 - panel->height() / 2));
    // Emitting directly bypasses the mouse handling and tests only the link to the curtain: 50 *
    // 255 / 100 is 127.5, cut to 127.
    emit panel->opcityChanged(50);
    EXPECT_EQ(curtain.GetColor(), QColor(0, 0, 0, 127));
}

} // namespace
