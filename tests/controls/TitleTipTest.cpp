/*
 * Shows a QTitleTip over imaginary buttons of a 400 x 300 owner window and checks its side,
 * balloon rectangle, text and hiding. The fixture sets the screen metrics first, waits until the
 * owner is exposed and then creates the tip as its child, so button rectangles are in the owner's
 * coordinates. The hiding tests move the real cursor or send mouse events straight to the tip.
 */
#include "QTitleTip.h"
#include "ScreenMetrics.h"
#include "TestTime.h"

#include <QCursor>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class TitleTipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768));
        owner.resize(400, 300);
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner, 2000));
        tip = new QTitleTip(&owner);
    }
    QWidget owner;
    QTitleTip *tip = nullptr; // child of owner
};

TEST_F(TitleTipTest, SideFollowsTheRoomAroundTheButton)
{
    const QFont font(QStringLiteral("Arial"), 13);
    const QString text = QStringLiteral("Zoom in");
    // Measured with the expected font, so the expected sizes follow the fonts installed on the
    // machine.
    const QSize t = GetTextSize(text, font);
    const int h = 16 + t.height() + 10; // pointer height 10 at scale 1
    const int R = 399;
    struct Case { const char *name; QPoint pos; bool fixed; int side; QRect balloon; };
    // The balloon starts 8 left of the point (100 - 8 = 92). It normally stands above, ending at
    // the point's y; at y 10 it is taller than the room, so it flips below and starts at 10. A
    // fixed direction keeps it above, even at a negative top.
    const Case cases[] = {
        {"room above", {100, 150}, false, 0, QRect(92, 150 - h, t.width() + 16, h)},
        {"top edge", {100, 10}, false, 1, QRect(92, 10, t.width() + 16, h)},
        {"right edge", {390, 150}, false, 2, QRect(R - t.width() - 16, 150 - h, t.width() + 16, h)},
        {"top right", {390, 10}, false, 3, QRect(R - t.width() - 16, 10, t.width() + 16, h)},
        {"fixed keeps side 0", {100, 10}, true, 0, QRect(92, 10 - h, t.width() + 16, h)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A tip already showing ignores ShowTip, so the last case must be hidden first, and the
        // side is set back to 0 because the last case may have changed it.
        tip->HideTip();
        tip->SetFixedDirection(c.fixed);
        tip->SetDirection(0);
        tip->ShowTip(QRect(c.pos - QPoint(5, 5), QSize(11, 11)), c.pos, text, 5, 10);
        ASSERT_TRUE(tip->isVisible());
        EXPECT_EQ(tip->GetSide(), c.side);
        EXPECT_EQ(tip->GetBalloonRect(), c.balloon);
        // The widget starts at the owner's origin and reaches 200 pixels past the balloon; the + 1
        // is there because right() and bottom() name the last pixel inside.
        EXPECT_EQ(tip->geometry(), QRect(0, 0, c.balloon.right() + 1 + 200, c.balloon.bottom() + 1 + 200));
    }
}

TEST_F(TitleTipTest, ShortCaptionPaddedAndSecondShowChangesNothing)
{
    tip->ShowTip(QRect(90, 140, 20, 20), QPoint(100, 150), QStringLiteral("A"), 5, 10);
    EXPECT_EQ(tip->GetText(), QStringLiteral(" A "));
    const QRect balloon = tip->GetBalloonRect();
    tip->ShowTip(QRect(290, 140, 20, 20), QPoint(300, 150), QStringLiteral("Other"), 5, 10);
    EXPECT_EQ(tip->GetText(), QStringLiteral(" A "));
    EXPECT_EQ(tip->GetBalloonRect(), balloon);
}

TEST_F(TitleTipTest, RefusesEmptyRectOrPointOutside)
{
    tip->ShowTip(QRect(), QPoint(0, 0), QStringLiteral("x"), 5, 10);
    EXPECT_FALSE(tip->isVisible());
    tip->ShowTip(QRect(10, 10, 20, 20), QPoint(100, 100), QStringLiteral("x"), 5, 10);
    EXPECT_FALSE(tip->isVisible());
    // With nothing showing, HideTip reports false.
    EXPECT_FALSE(tip->HideTip());
}

TEST_F(TitleTipTest, HidesSoonAfterTheCursorLeavesTheButton)
{
    const QRect button(100, 100, 40, 40);
    QCursor::setPos(owner.mapToGlobal(button.center()));
    tip->ShowTip(button, button.center(), QStringLiteral("Scan"), 5, 10);
    // Long enough for two of the 200 ms cursor checks to pass with the cursor on the button.
    QTest::qWait(450);
    EXPECT_TRUE(tip->isVisible()) << "the cursor is still on the button";
    QCursor::setPos(owner.mapToGlobal(QPoint(300, 250)));
    // The check runs every 200 ms; five periods are a generous bound.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tip->isVisible(); }, ScaledMs(1000)));
}

TEST_F(TitleTipTest, MoveOverTheTipOutsideTheButtonHidesIt)
{
    const QRect button(100, 100, 40, 40);
    QCursor::setPos(owner.mapToGlobal(button.center()));
    tip->ShowTip(button, button.center(), QStringLiteral("Scan"), 5, 10);
    // The tip's origin is the owner's, so (110, 110) means the same point in both. The real cursor
    // stays on the button throughout, so only the sent event can hide the tip.
    QMouseEvent inside(QEvent::MouseMove, QPointF(110, 110), owner.mapToGlobal(QPointF(110, 110)),
                       Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tip, &inside);
    EXPECT_TRUE(tip->isVisible());
    QMouseEvent outside(QEvent::MouseMove, QPointF(10, 10), owner.mapToGlobal(QPointF(10, 10)),
                        Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tip, &outside);
    EXPECT_FALSE(tip->isVisible());
}

} // namespace
