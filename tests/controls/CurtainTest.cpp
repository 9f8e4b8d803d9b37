/*
 * Drives the curtain widget with synthetic mouse events and compares its geometry, hot rectangles
 * and colour with exact values. The fixture gives the curtain a callback that returns
 * mainGeometry, and the drag limits come from that rectangle. The geometry tests set a size, call
 * ResetRects so the handles fit that size, and only then press on them. Colour choices are
 * answered from ui.colorAnswers, which a test fills before it calls the slot.
 */
#include "FakeUiServices.h"

#include "QCurtain.h"
#include "ScreenMetrics.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Both corners are inclusive, so the width is r - l + 1: Edges(0, 91, 40, 107) is 41 x 17, not 40
// x 16.
QRect Edges(int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r, b)); }

class CurtainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768));
        curtain = std::make_unique<QCurtain>([this] { return mainGeometry; });
    }
    // Presses at `from` (curtain coordinates), moves by `by` and releases.
    void Drag(QPoint from, QPoint by)
    {
        QTest::mousePress(curtain.get(), Qt::LeftButton, {}, from);
        QTest::mouseMove(curtain.get(), from + by);
        QTest::mouseRelease(curtain.get(), Qt::LeftButton, {}, from + by);
    }

    QRect mainGeometry{100, 50, 800, 600};
    FakeUiServices ui;
    // Declared last so that it is destroyed first, while mainGeometry, which its callback reads
    // through this, still exists.
    std::unique_ptr<QCurtain> curtain;
};

TEST_F(CurtainTest, ResetRectsTable)
{
    curtain->setGeometry(QRect(0, 0, 300, 200));
    curtain->ResetRects();
    EXPECT_EQ(curtain->LeftRect(), Edges(0, 91, 40, 107));
    EXPECT_EQ(curtain->TopRect(), Edges(141, 0, 157, 40));
    EXPECT_EQ(curtain->RightRect(), Edges(259, 91, 299, 107));
    EXPECT_EQ(curtain->BottomRect(), Edges(141, 159, 157, 199));
    EXPECT_EQ(curtain->CentreRect(), Edges(40, 40, 259, 159));
    // The box ends 2 pixels before the last column and row: 299 - 2 = 297 and 199 - 2 = 197.
    EXPECT_EQ(curtain->CloseRect(), Edges(277, 177, 297, 197));
    EXPECT_EQ(curtain->ConfigRect(), Edges(255, 177, 275, 197));
    EXPECT_EQ(curtain->LeftRect().size(), QSize(41, 17));
}

TEST_F(CurtainTest, DragsStayInsideTheMainWindowAndAboveTheMinimum)
{
    struct Case { const char *what; QPoint by; QRect expected; };
    const QRect start(200, 150, 400, 300); // inside the main window
    // Handle centres of a 400 x 300 curtain.
    const QPoint left(20, 149), top(199, 20), right(379, 149), bottom(199, 279), centre(200, 150);
    // The start rectangle spans columns 200 to 599 and rows 150 to 449, and the smallest side is
    // 106. Pulling the left edge in by 390 would leave 10 columns, so it stops at 599 - 105 = 494.
    // Outward drags stop at the main window's last column, 899, or last row, 649. A far move to
    // the right stops at x = 899 - 400 = 499.
    const struct { QPoint from; Case c; } cases[] = {
        {left, {"left in", {50, 0}, QRect(250, 150, 350, 300)}},
        {left, {"left far in", {390, 0}, QRect(494, 150, 106, 300)}},
        {left, {"left out past main", {-300, 0}, Edges(100, 150, 599, 449)}},
        {top, {"top far in", {0, 290}, QRect(200, 344, 400, 106)}},
        {top, {"top out past main", {0, -300}, Edges(200, 50, 599, 449)}},
        {right, {"right in", {-50, 0}, QRect(200, 150, 350, 300)}},
        {right, {"right far in", {-390, 0}, QRect(200, 150, 106, 300)}},
        {right, {"right out past main", {400, 0}, Edges(200, 150, 899, 449)}},
        {bottom, {"bottom far in", {0, -290}, QRect(200, 150, 400, 106)}},
        {bottom, {"bottom out past main", {0, 400}, Edges(200, 150, 599, 649)}},
        {centre, {"move", {30, 20}, QRect(230, 170, 400, 300)}},
        {centre, {"move far left", {-500, -500}, QRect(100, 50, 400, 300)}},
        {centre, {"move far right", {900, 900}, QRect(499, 349, 400, 300)}},
        {QPoint(100, 5), {"margin drags nothing", {30, 30}, QRect(200, 150, 400, 300)}},
    };
    for (const auto &k : cases) {
        curtain->setGeometry(start);
        curtain->ResetRects();
        Drag(k.from, k.c.by);
        EXPECT_EQ(curtain->geometry(), k.c.expected) << k.c.what;
        EXPECT_GE(curtain->width(), 106) << k.c.what;
        EXPECT_GE(curtain->height(), 106) << k.c.what;
    }
}

TEST_F(CurtainTest, CloseBoxHidesAndRestoreCoversTheMainWindow)
{
    curtain->setGeometry(QRect(200, 150, 400, 300));
    curtain->ResetRects();
    curtain->show();
    QTest::mouseClick(curtain.get(), Qt::LeftButton, {}, curtain->CloseRect().center());
    EXPECT_FALSE(curtain->isVisible());

    curtain->setChangeOpcity(50);
    // The alpha is cut, not rounded: 255 * 50 / 100 = 127.5 gives 127.
    EXPECT_EQ(curtain->GetColor().alpha(), 127);
    curtain->restoreSlot();
    EXPECT_EQ(curtain->geometry(), mainGeometry);
    EXPECT_EQ(curtain->GetColor(), QColor(0, 0, 0, 255));
    EXPECT_EQ(curtain->CloseRect(), Edges(777, 577, 797, 597));
}

TEST_F(CurtainTest, ColourChoiceIsOpaqueAndACancelChangesNothing)
{
    curtain->setChangeOpcity(40);
    ui.colorAnswers = {QColor(10, 20, 30)};
    curtain->setWightColorSlot();
    EXPECT_EQ(curtain->GetColor(), QColor(10, 20, 30, 255));
    // An invalid QColor stands for a cancelled choice, so both the colour and its alpha must stay.
    ui.colorAnswers = {QColor()};
    curtain->setWightColorSlot();
    EXPECT_EQ(curtain->GetColor(), QColor(10, 20, 30, 255));
    curtain->setChangeOpcity(100);
    EXPECT_EQ(curtain->GetColor(), QColor(10, 20, 30, 255));
}

} // namespace
