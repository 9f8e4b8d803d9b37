// The mark item: the stroke-point filter and how each type is drawn.
#include "QMarkItem.h"
#include "ScreenMetrics.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Checks single mark items with no layer around them. The stroke test feeds timed points to
// AddStrokePoint and reads back what the item kept. The drawing tests set an item's fields by
// hand, paint it through Drawn and probe the alpha of chosen pixels, so the expected coordinates
// follow from the rectangle, points, pen width or text height set in the test.
struct Offer {
    QPoint p;
    int ms;
    bool taken;
};

// Distance and time count from the last accepted point, not the last offered one. In the first row
// (21,0) is 20 px and 10 ms after (1,0) and is refused, while (31,0) at the same time is 30 px
// away and taken. (41,0) is 10 px on but 14 ms later, so it passes; (45,0) is 4 px on and fails
// even after 875 ms.
TEST(MarkItem, StrokeFilterTable)
{
    const struct {
        const char *name;
        std::vector<Offer> offers;
    } cases[] = {
        {"first two always taken, close points refused",
         {{{0, 0}, 0, true}, {{1, 0}, 1, true}, {{21, 0}, 11, false}, {{31, 0}, 11, true},
          {{41, 0}, 25, true}, {{45, 0}, 900, false}}},
        {"close in time needs 30 px", {{{0, 0}, 0, true}, {{10, 0}, 10, true}, {{30, 0}, 20, false},
                                       {{40, 0}, 20, true}, {{46, 0}, 34, true}}},
        {"second rolls over", {{{0, 0}, 980, true}, {{10, 0}, 990, true}, {{30, 0}, 3, false},
                               {{40, 0}, 3, true}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new item for each row, since the first two points an item gets are accepted whatever
        // their spacing.
        QMarkItem item(8, Qt::red, QRect());
        for (const Offer &o : c.offers)
            EXPECT_EQ(item.AddStrokePoint(o.p, o.ms), o.taken) << o.p.x() << "," << o.ms;
    }
    QMarkItem item(8, Qt::red, QRect());
    item.AddStrokePoint({0, 0}, 980);
    item.AddStrokePoint({10, 0}, 990);
    ASSERT_TRUE(item.AddStrokePoint({40, 0}, 3));
    EXPECT_EQ(item.m_stroke.last().ms, 3);
    EXPECT_EQ(item.m_points.size(), 3);
    EXPECT_EQ(item.m_drawnUpTo, 0); // nothing painted yet, so nothing skipped
    // One move and two straight lines make three elements; a cubic curve would add three by
    // itself.
    EXPECT_EQ(item.m_path.elementCount(), 3);
}

QImage Blank(int w = 200, int h = 120)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the alpha checks need this fill.
    img.fill(Qt::transparent);
    return img;
}

QImage Drawn(const QMarkItem &m, QImage img = Blank(), int zoom = 100)
{
    QPainter p(&img);
    m.Draw(&p, zoom);
    return img;
}

int Alpha(const QImage &img, int x, int y) { return qAlpha(img.pixel(x, y)); }

TEST(MarkItem, RectangleInsetByPenWidthAndZeroWidthGrows)
{
    QMarkItem rect(QMarkItem::Rectangle, Qt::red, QRect(10, 10, 100, 60));
    rect.m_penWidth = 5;
    const QImage a = Drawn(rect);
    EXPECT_GT(Alpha(a, 15, 40), 0);  // left edge moved 5 px in
    EXPECT_EQ(Alpha(a, 11, 40), 0);  // nothing at the dragged edge
    EXPECT_EQ(Alpha(a, 40, 40), 0);  // no fill
    EXPECT_GT(Alpha(a, 60, 64), 0);  // bottom edge 5 px in

    // Equal x in both corners gives a QRect one pixel wide, too narrow for a 5 px inset. The sides
    // are expected at 45 and 55 with a gap between them.
    QMarkItem line(QMarkItem::Rectangle, Qt::red, QRect(QPoint(50, 10), QPoint(50, 60)));
    line.m_penWidth = 5;
    const QImage b = Drawn(line);
    EXPECT_GT(Alpha(b, 45, 30), 0);
    EXPECT_GT(Alpha(b, 55, 30), 0);
    EXPECT_EQ(Alpha(b, 50, 30), 0);
}

TEST(MarkItem, HighlightFillsInsetRectangle)
{
    QMarkItem hl(QMarkItem::Highlight, QColor(255, 255, 0, 128), QRect(10, 10, 100, 60));
    hl.m_penWidth = 4;
    const QImage a = Drawn(hl);
    EXPECT_EQ(QColor::fromRgba(a.pixel(60, 40)).alpha(), 128);
    EXPECT_EQ(Alpha(a, 60, 40), 128);
    EXPECT_EQ(Alpha(a, 12, 40), 0);
}

// The cleared width is 6 * 20 = 120 px at zoom 100 and 240 at zoom 200. Pixels 2 px either side of
// each edge are probed.
TEST(MarkItem, EraserClearsSixTimesPenWidthScaledByZoom)
{
    const struct {
        int zoom;
        int clearedHalf; // half the cleared width
    } cases[] = {{200, 120}, {100, 60}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.zoom);
        QMarkItem er(QMarkItem::Eraser, Qt::red, QRect());
        er.m_penWidth = 20;
        er.m_points = {QPointF(200, 150), QPointF(200, 250)};
        QImage img = Blank(400, 400);
        img.fill(Qt::red);
        img = Drawn(er, img, c.zoom);
        EXPECT_EQ(Alpha(img, 200 - c.clearedHalf + 2, 200), 0);
        EXPECT_EQ(Alpha(img, 200 + c.clearedHalf - 2, 200), 0);
        EXPECT_EQ(Alpha(img, 200 - c.clearedHalf - 2, 200), 255);
        EXPECT_EQ(Alpha(img, 200 + c.clearedHalf + 2, 200), 255);
    }
}

TEST(MarkItem, TextLinesOnBaselinesWithEmptyMiddle)
{
    QMarkItem text(QMarkItem::Text, Qt::black, QRect());
    text.m_origin = QPointF(10, 10);
    text.m_text = QStringLiteral("A\n\nB");
    const int h = GetTextSize(QStringLiteral("A"), text.m_font).height();
    const QImage img = Drawn(text, Blank(200, 10 + 4 * h));
    std::vector<int> inked;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (Alpha(img, x, y) > 100) {
                // Each row is listed once, from top to bottom, so back() is the lowest inked row.
                // A and B have no descenders, which puts that row at the baseline.
                inked.push_back(y);
                break;
            }
    ASSERT_FALSE(inked.empty());
    int firstBottom = -1, lastBottom = inked.back();
    for (int y : inked)
        if (y <= 10 + h + 2)
            firstBottom = y;
    EXPECT_NEAR(firstBottom, 10 + h, 2);
    EXPECT_NEAR(lastBottom, 10 + 3 * h, 2);
    for (int y : inked)
        EXPECT_FALSE(y > 10 + h + 2 && y <= 10 + 2 * h) << "ink on the empty line at " << y;
}

TEST(MarkItem, OutlineTypesStayInsideTheirDrag)
{
    const int types[] = {QMarkItem::Ellipse, QMarkItem::Triangle, QMarkItem::Star, QMarkItem::Line,
                         QMarkItem::WaveLine, QMarkItem::Arrow};
    for (int type : types) {
        SCOPED_TRACE(type);
        QMarkItem m(type, Qt::red, QRect(40, 20, 120, 80));
        m.m_penWidth = 3;
        m.m_points = {QPointF(40, 20), QPointF(160, 100)};
        const QImage img = Drawn(m);
        int inside = 0, outside = 0;
        // The 20 px margin gives x 20 to 179 and y 0 to 119. That is the full height of the image,
        // so ink counts as outside in the 20 columns at either side.
        const QRect allowed = QRect(40, 20, 120, 80).adjusted(-20, -20, 20, 20);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (Alpha(img, x, y))
                    (allowed.contains(x, y) ? inside : outside)++;
        EXPECT_GT(inside, 50);
        EXPECT_EQ(outside, 0);
    }
}

} // namespace
