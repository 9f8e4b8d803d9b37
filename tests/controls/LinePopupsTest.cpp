/*
 * Exercises two pop-ups with five rows each, one for line style and one for line width, which
 * share the base QLineRowPopup. Each takes a callback that returns the current tool's value, or
 * nothing if there is none, and reads it when shown. The tests cover row positions, the selection
 * taken on showing, the signal sent by a press, and hover and closing on leave. The last one reads
 * pixels from a grabbed image to tell the line styles apart.
 */
#include "BuildTraits.h"
#include "LineStyleType.h"
#include "QLineThickWidget.h"
#include "QLinesStyleWidget.h"
#include "ScreenMetrics.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

class LinePopupsTest : public ::testing::Test
{
protected:
    void SetUp() override { InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768)); }
    // Read by the pop-ups' callbacks through this; left empty, it makes them fall back to their
    // defaults.
    std::optional<int> current;
};

TEST_F(LinePopupsTest, RowsOfBothPanels)
{
    QLinesStyleWidget style([this] { return current; });
    QLineThickWidget width([this] { return current; });
    EXPECT_EQ(style.size(), QSize(190, 190));
    struct Case { int item; int styleTop; int widthItem; int widthTop; };
    // Rows follow display order, not item codes: the style codes run 4, 2, 3, 5, 1 from the top.
    // Tops go up by the row height of 36, so the width panel's last row is at 113 + 36 = 149; the
    // style panel's last row sits 2 pixels lower, at 151.
    const Case cases[] = {{4, 5, 1, 5}, {2, 41, 3, 41}, {3, 77, 5, 77}, {5, 113, 10, 113}, {1, 151, 20, 149}};
    for (const Case &c : cases) {
        EXPECT_EQ(style.GetItemRect(c.item), QRect(5, c.styleTop, 180, 36)) << c.item;
        EXPECT_EQ(width.GetItemRect(c.widthItem), QRect(5, c.widthTop, 180, 36)) << c.widthItem;
        EXPECT_EQ(style.ItemAt(QPoint(50, c.styleTop + 18)), c.item);
        EXPECT_EQ(width.ItemAt(QPoint(50, c.widthTop + 18)), c.widthItem);
    }
    // Item code 0 means no row, and 7 is not one of the offered widths; both give an empty
    // rectangle.
    EXPECT_EQ(style.GetItemRect(0), QRect(0, 0, 0, 0));
    EXPECT_EQ(width.GetItemRect(7), QRect(0, 0, 0, 0));
    EXPECT_EQ(style.ItemAt(QPoint(2, 50)), 0); // margin
}

TEST_F(LinePopupsTest, ShowingTakesTheCurrentToolOrTheDefault)
{
    QLinesStyleWidget style([this] { return current; });
    QLineThickWidget width([this] { return current; });
    // Before the first showing the style panel has its straight line, the width panel nothing.
    EXPECT_EQ(style.GetCurItem(), 2);
    EXPECT_EQ(width.GetCurItem(), 0);
    style.show();
    width.show();
    EXPECT_EQ(style.GetCurItem(), 2);
    EXPECT_EQ(width.GetCurItem(), 5);
    style.hide();
    width.hide();
    // The value is changed while the pop-up is hidden, so only a fresh read on the next show can
    // give 10.
    current = 10;
    width.show();
    EXPECT_EQ(width.GetCurItem(), 10);
}

TEST_F(LinePopupsTest, PressOnAnotherRowReportsIt)
{
    QLinesStyleWidget style([this] { return current; });
    QSignalSpy spy(&style, &QLinesStyleWidget::LineStyleChanged);
    QTest::mouseClick(&style, Qt::LeftButton, {}, style.GetItemRect(2).center()); // current already
    EXPECT_EQ(spy.count(), 0);
    QTest::mouseClick(&style, Qt::LeftButton, {}, QPoint(2, 100)); // margin
    EXPECT_EQ(spy.count(), 0);
    QTest::mouseClick(&style, Qt::LeftButton, {}, style.GetItemRect(4).center());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.first().at(0).value<LineStyleType>(), LineArrow);
    EXPECT_EQ(style.GetCurItem(), 4);

    QLineThickWidget width([this] { return current; });
    // Showing first selects the default width 5, so the press on row 20 is a real change and must
    // be reported.
    width.show();
    QSignalSpy wspy(&width, &QLineThickWidget::LineWidthChanged);
    QTest::mouseClick(&width, Qt::LeftButton, {}, width.GetItemRect(20).center());
    ASSERT_EQ(wspy.count(), 1);
    EXPECT_EQ(wspy.first().at(0).toInt(), 20);
    // Hover stays on the last row passed until the pointer leaves.
    QTest::mouseMove(&width, width.GetItemRect(3).center());
    QTest::mouseMove(&width, QPoint(2, 2));
    EXPECT_EQ(width.GetHoverItem(), 3);
    width.hide();
}

TEST_F(LinePopupsTest, LeavingClearsTheHoverAndClosesOnlyTheUsbPopups)
{
    const struct {
        const char *name;
        BuildTraits traits;
        bool staysOpen;
    } variants[] = {{"USB", BuildTraits::usb(), false}, {"Wi-Fi", BuildTraits::wifi(), true}};
    for (const auto &v : variants) {
        SCOPED_TRACE(v.name);
        // Comes before the pop-ups so that they are built, used and destroyed under this variant's
        // traits.
        BuildTraits::TestGuard guard(v.traits);
        QLinesStyleWidget style([this] { return current; });
        QLineThickWidget width([this] { return current; });
        for (QLineRowPopup *popup : {static_cast<QLineRowPopup *>(&style), static_cast<QLineRowPopup *>(&width)}) {
            popup->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
            // Items 3 and 5 are the third row of their panels, both with top 77.
            const QRect row = popup->GetItemRect(popup == &style ? 3 : 5);
            // Sent straight to the pop-up, so the hover does not depend on where the real pointer
            // is.
            QMouseEvent move(QEvent::MouseMove, row.center(), popup->mapToGlobal(row.center()), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(popup, &move);
            ASSERT_NE(popup->GetHoverItem(), 0);
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(popup, &leave);
            EXPECT_EQ(popup->GetHoverItem(), 0);
            // The hover is cleared in both variants; only the closing differs.
            EXPECT_EQ(popup->isVisible(), v.staysOpen);
        }
    }
}


// Each row of the style pop-up shows its own line: the wave and the curve are unbroken and
// leave the row's centre line, the dashed line is broken, the others are unbroken and flat.
TEST_F(LinePopupsTest, EveryStyleRowShowsItsOwnLine)
{
    current = 3; // the check sign and the down plate on a row that is not checked for its shape
    QLinesStyleWidget style([this] { return current; });
    style.show();
    // Pixel positions in the image equal widget coordinates only at a device pixel ratio of 1,
    // which the row rectangles below rely on.
    const QImage img = style.grab().toImage();
    // Counts a pixel as part of the line only if all three channels are bright, which leaves out
    // coloured or dark background.
    auto glyph = [&](int x, int y) {
        const QColor c = img.pixelColor(x, y);
        return c.red() > 200 && c.green() > 200 && c.blue() > 200;
    };
    struct Case { int item; bool broken; int minSpread; int maxSpread; };
    const Case cases[] = {{LineArrow, false, 0, 4}, {LineStraight, false, 0, 4}, {LineDashed, true, 0, 4},
                          {LineWave, false, 7, 16}, {LineCurve, false, 8, 34}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        const QRect row = style.GetItemRect(c.item);
        // top and bottom start swapped, so a row with no bright pixel gives a spread of -35 for
        // its 36 lines and fails the minimum of 0.
        int emptyColumns = 0, top = row.bottom(), bottom = row.top();
        for (int x = 60; x <= 150; ++x) {
            bool any = false;
            for (int y = row.top(); y <= row.bottom(); ++y)
                if (glyph(x, y)) {
                    any = true;
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            // One column without a bright pixel among the 91 is enough to call the line broken.
            emptyColumns += !any;
        }
        EXPECT_EQ(emptyColumns > 0, c.broken) << emptyColumns;
        EXPECT_GE(bottom - top, c.minSpread);
        EXPECT_LE(bottom - top, c.maxSpread);
    }
}

} // namespace
