/*
 * Checks a grid of eight colour swatches and a single colour button by clicking them and reading
 * their signals. The palette and the current pen come from a fake pen store that tests change
 * through its public fields: showing the grid takes the selection from the store, and a click on a
 * swatch moves the selection and reports its index.
 */
#include "IPenStore.h"
#include "QColorBtn.h"
#include "QColorSet.h"
#include "ScreenMetrics.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class FakePens : public IPenStore
{
public:
    QColor palette[8] = {Qt::red, Qt::green, Qt::blue, Qt::black, Qt::white, Qt::yellow, Qt::cyan, Qt::magenta};
    // False makes GetPalette return null, as a store without colours would.
    bool hasPalette = true;
    std::optional<int> current;
    const QColor *GetPalette() const override { return hasPalette ? palette : nullptr; }
    std::optional<int> GetCurToolPaletteIndex() const override { return current; }
};

class ColorSetTest : public ::testing::Test
{
protected:
    void SetUp() override { InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768)); }
    FakePens pens;
};

TEST_F(ColorSetTest, GridOfEightCells)
{
    QColorSet set(&pens);
    EXPECT_EQ(set.size(), QSize(200, 90));
    // cw = (190 - 40) / 4 = 37, ch = (80 - 24) / 2 = 28
    struct Case { int i, j; QRect r; };
    // Cells lie 8 pixels apart: column 3 starts at 13 + 3 * (37 + 8) = 148, row 1 at 13 + 28 + 8 =
    // 49.
    const Case cases[] = {
        {0, 0, QRect(13, 13, 37, 28)}, {3, 0, QRect(148, 13, 37, 28)},
        {0, 1, QRect(13, 49, 37, 28)}, {3, 1, QRect(148, 49, 37, 28)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(set.CellRect(c.i, c.j), c.r) << c.i << "," << c.j;
}

TEST_F(ColorSetTest, PressesReportThePaletteIndexAndGapsNothing)
{
    pens.hasPalette = false; // clicks work without a palette too
    QColorSet set(&pens);
    QSignalSpy spy(&set, &QColorSet::colorChanged);
    struct Case { QPoint at; int index; };
    // The index runs along the rows as j * 4 + i, so cell (1, 1) is 5.
    const Case cases[] = {
        {set.CellRect(0, 0).center(), 0}, {set.CellRect(2, 0).center(), 2},
        {set.CellRect(1, 1).center(), 5}, {set.CellRect(3, 1).center(), 7},
        {set.CellRect(3, 1).center(), 7}, // the same swatch again reports again
        {QPoint(set.CellRect(1, 0).left() - 4, 20), -1}, // gap between columns
        {QPoint(20, set.CellRect(0, 1).top() - 4), -1},  // gap between rows
    };
    for (const Case &c : cases) {
        spy.clear();
        const int before = set.GetSelected();
        QTest::mouseClick(&set, Qt::LeftButton, {}, c.at);
        if (c.index < 0) {
            EXPECT_EQ(spy.count(), 0);
            EXPECT_EQ(set.GetSelected(), before);
        } else {
            ASSERT_EQ(spy.count(), 1);
            EXPECT_EQ(spy.first().at(0).toInt(), c.index);
            EXPECT_EQ(set.GetSelected(), c.index);
        }
    }
}

TEST_F(ColorSetTest, ShowingSelectsTheCurrentPenOrTheFirst)
{
    QColorSet set(&pens);
    EXPECT_EQ(set.GetSelected(), 3);
    // The store's index is taken as it comes, without a range check, and an absent one selects 0.
    // Hiding at the end of each round makes the next show a real one that reads the store again.
    for (std::optional<int> current : {std::optional<int>(6), std::optional<int>(), std::optional<int>(-842150451)}) {
        pens.current = current;
        set.show();
        EXPECT_EQ(set.GetSelected(), current.value_or(0));
        set.grab(); // painting copes with an index outside the palette
        set.hide();
    }
}

TEST_F(ColorSetTest, ColourButtonReportsItsId)
{
    QColorBtn button(Qt::red, 4);
    QSignalSpy spy(&button, &QColorBtn::clicked);
    button.resize(30, 20);
    // The right button counts as a click too.
    QTest::mouseClick(&button, Qt::RightButton, {}, QPoint(5, 5));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.first().at(0).toInt(), 4);
    button.SetColor(Qt::blue);
    EXPECT_EQ(button.GetColor(), QColor(Qt::blue));
}

} // namespace
