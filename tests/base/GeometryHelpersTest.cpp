/*
 * Pins down the exact results of the geometry and drawing helpers: angles, polygon corners, wave
 * lines, arrows, view-to-image mapping and pop-up placement. The drawing tests point a QPainter at
 * a RecordingPaintDevice, end the painter, then measure the recorded lines and pens instead of
 * pixels. Coordinates follow Qt's screen axes, where y grows downwards, so positive angles turn
 * clockwise. Several expectations fix truncation or single precision, so a helper rewritten with
 * rounding or doubles can fail here.
 */
#include "BuildTraits.h"
#include "GeometryHelpers.h"
#include "RecordingPaintDevice.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(AngleTest, CalcLineAngleCoversEveryDirection)
{
    // y grows downwards, so (0, 10) is 90. The true angle of (-1000, 1) is 179.94, yet 180 is
    // expected: the result is not simply the true angle cut to a whole number.
    struct Case { QPoint to; int angle; };
    const Case cases[] = {
        {{10, 0}, 0}, {{0, 10}, 90}, {{-10, 0}, 180}, {{0, -10}, 270}, {{10, -10}, 315},
        {{10, 10}, 45}, {{-10, 10}, 135}, {{-10, -10}, 225}, {{1000, 1}, 0},
        {{1000, -1}, 360},  // just above the axis truncates to 0, then adds 360
       
        {{-1000, 1}, 180}, {{-1000, -1}, 180}, {{0, 1}, 90}, {{0, -1}, 270},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CalcLineAngle(QLine(QPoint(0, 0), c.to)), c.angle) << c.to.x() << "," << c.to.y();
        EXPECT_EQ(CalcLineAngle(QLine(QPoint(5, -7), QPoint(5, -7) + c.to)), c.angle);
    }
}

TEST(AngleTest, RayAngleIsClockwiseAndBelow360)
{
    struct Case { QPoint to; float angle; };
    const Case cases[] = {{{1, -1}, 315}, {{1, 0}, 0}, {{0, 1}, 90}, {{-1, 0}, 180}, {{0, -1}, 270},
                          {{-1, 1}, 135}};
    for (const Case &c : cases)
        EXPECT_NEAR(RayAngle(QPoint(0, 0), c.to), c.angle, 1e-3) << c.to.x() << "," << c.to.y();
    // Walks a circle of radius 1000 in one-degree steps, rounded to whole pixels. Unlike
    // CalcLineAngle, which can return 360, this result must stay below it; at 359 the point is
    // (1000, -17), about 359.03 degrees.
    for (int i = 0; i < 360; ++i) {
        const QPoint p(int(std::lround(1000 * std::cos(i * M_PI / 180))),
                       int(std::lround(1000 * std::sin(i * M_PI / 180))));
        const float a = RayAngle(QPoint(0, 0), p);
        EXPECT_TRUE(a >= 0 && a < 360) << i << " gives " << a;
    }
}

TEST(AngleTest, GetAngleBetweenStaysSmallAcrossTheXAxis)
{
    const QPoint c(0, 0);
    // Each ray is 5.71 degrees off the axis, so the turn is 11.42. Subtracting the raw ray angles,
    // 5.71 - 354.29, would give -348.58, so the result has to go the short way round. Clockwise is
    // positive, and swapping the rays flips the sign.
    EXPECT_NEAR(GetAngleBetween(QPoint(10, -1), c, QPoint(10, 1)), 11.42, 0.01);
    EXPECT_NEAR(GetAngleBetween(QPoint(10, 1), c, QPoint(10, -1)), -11.42, 0.01);
    EXPECT_NEAR(GetAngleBetween(QPoint(10, 0), c, QPoint(0, 10)), 90, 1e-3);
    EXPECT_NEAR(GetAngleBetween(QPoint(110, 49), QPoint(100, 50), QPoint(110, 51)), 11.42, 0.01);
    EXPECT_DOUBLE_EQ(PointDistance(QPoint(1, 2), QPoint(4, 6)), 5.0);
}

TEST(ShapeTest, PolygonsUseInclusiveEdges)
{
    const QRect r(10, 20, 100, 50);  // right 109, bottom 69, centre x 59
    EXPECT_EQ(RectanglePolygon(r), QPolygon({QPoint(10, 20), QPoint(109, 20), QPoint(109, 69), QPoint(10, 69)}));
    EXPECT_EQ(TrianglePolygon(r), QPolygon({QPoint(59, 20), QPoint(109, 69), QPoint(10, 69)}));

    // Even indices are the five tips, from the top and anticlockwise on screen; odd ones are the
    // inner corners between them. Edges are inclusive, so 120 pixels end at 119.
    const QPolygon star = StarPolygon(QRect(0, 0, 120, 120));
    ASSERT_EQ(star.size(), 10);
    EXPECT_EQ(star[0], QPoint(59, 0));
    EXPECT_EQ(star[2], QPoint(0, 50));
    EXPECT_EQ(star[4], QPoint(24, 119));
    EXPECT_EQ(star[6], QPoint(96, 119));
    EXPECT_EQ(star[8], QPoint(119, 50));
    EXPECT_EQ(star[1], QPoint(44, 50));  // on the line P0-P4 at the side points' height
    // The mirrored corner, on the line P0-P6: 59 + 37 * 50 / 119 is 74.5, truncated to 74.
    EXPECT_EQ(star[9], QPoint(74, 50));
    for (int i : {3, 5, 7})
        EXPECT_TRUE(QPolygon({star[0], star[2], star[4], star[6], star[8]}).containsPoint(star[i], Qt::OddEvenFill))
            << i;
}

TEST(StrokeTest, WaveLinePenFollowsTheProgram)
{
    const struct {
        BuildTraits traits;
        int width;
    } cases[] = {{BuildTraits::usb(), 2}, {BuildTraits::wifi(), 7}};
    for (const auto &c : cases) {
        const BuildTraits::TestGuard guard(c.traits);
        RecordingPaintDevice device;
        QPainter painter(&device);
        painter.setPen(QPen(Qt::red, 7));
        // No width flag is passed, so the current traits decide: usb gives 2 pixels, wifi keeps
        // the painter's own 7. The guard restores the earlier traits when the pass ends.
        DrawWaveLine(&painter, {0, 0}, {30, 0});
        painter.end();
        ASSERT_FALSE(device.lines().empty());
        EXPECT_EQ(device.lines().front().pen.width(), c.width);
    }
}

TEST(StrokeTest, WaveLineDrawsDashesWithTheRightPen)
{
    // The wave has one point per pixel of length, joined in pairs, so 20 pixels give 10 dashes and
    // 30 give 15. Nine pixels would give four by that count, but so short a line draws nothing.
    struct Case { QPoint start, end; bool width2; int dashes; };
    const Case cases[] = {
        {{5, 5}, {14, 5}, true, 0},     // 9 px: nothing
        {{5, 5}, {25, 5}, true, 10},
        {{0, 0}, {0, 21}, true, 10},    // 21 points, the odd one is dropped
        {{40, 40}, {40, 10}, false, 15},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start.x() << "," << c.start.y() << " -> " << c.end.x() << "," << c.end.y());
        RecordingPaintDevice device;
        QPainter painter(&device);
        const QPen pen(QColor(200, 10, 10), 7, Qt::DashLine, Qt::RoundCap, Qt::MiterJoin);
        painter.setPen(pen);
        const QTransform before = painter.transform();
        DrawWaveLine(&painter, c.start, c.end, c.width2);
        EXPECT_EQ(painter.pen(), pen);
        EXPECT_TRUE(qFuzzyCompare(painter.transform(), before));
        painter.end();

        ASSERT_EQ(device.lines().size(), c.dashes);
        const QLineF shaft(c.start, c.end);
        for (const RecordedLine &l : device.lines()) {
            EXPECT_EQ(l.pen.width(), c.width2 ? 2 : 7);
            EXPECT_EQ(l.pen.color(), pen.color());
            EXPECT_EQ(l.pen.style(), Qt::DashLine);
            for (const QPointF &p : {l.line.p1(), l.line.p2()}) {
                // Within the wave's amplitude of the straight line.
                const QLineF normal = QLineF(c.start, p);
                // normal runs from the start to the drawn point. Its dot product with the shaft,
                // over the length, is the distance along the line; the cross product gives the
                // distance off it. With shaft (20, 0) and point (1, 0.62) that is 1 along and 0.62
                // across.
                const double along = (normal.dx() * shaft.dx() + normal.dy() * shaft.dy()) / shaft.length();
                const double across = std::abs(normal.dx() * shaft.dy() - normal.dy() * shaft.dx()) / shaft.length();
                EXPECT_GE(along, -1e-6);
                EXPECT_LT(along, shaft.length());
                EXPECT_LE(across, 1.1 + 1e-6);
            }
        }
        if (c.dashes > 0) {
            const QLineF first = device.lines().front().line;
            EXPECT_NEAR(QLineF(first.p1(), c.start).length(), 0, 1e-9);
            // Point i lies i pixels along and 1.1 * sin(0.6 * i) off the line, so the first dash
            // spans (0, 0) to (1, 0.62), about 1.18 long.
            EXPECT_NEAR(first.length(), std::hypot(1.0, 1.1 * std::sin(0.6)), 1e-5);
        }
    }
}

TEST(StrokeTest, ArrowHeadPointsBackAlongTheShaft)
{
    struct Case { QPointF start, tip; QPointF back; };  // back: unit vector from tip to start
    const Case cases[] = {
        {{50, 0}, {50, 40}, {0, -1}},   // down: head above the tip
        {{50, 50}, {10, 50}, {1, 0}},   // left: head right of the tip
        {{0, 0}, {30, 0}, {-1, 0}},
        {{50, 50}, {50, 10}, {0, 1}},   // up
        {{0, 0}, {-30, -30}, {M_SQRT1_2, M_SQRT1_2}},
    };
    for (const Case &c : cases) {
        RecordingPaintDevice device;
        QPainter painter(&device);
        DrawArrow(&painter, c.start, c.tip, 10, 30);
        painter.end();
        ASSERT_EQ(device.lines().size(), 3);
        EXPECT_EQ(device.lines()[0].line, QLineF(c.start, c.tip));
        for (int i : {1, 2}) {
            const QLineF head = device.lines()[i].line;
            EXPECT_EQ(head.p2(), c.tip);
            EXPECT_NEAR(head.length(), 10, 1e-6);
            const QPointF d = (head.p1() - c.tip) / 10;
            // 30 degrees off the shaft, on the side it came from.
            EXPECT_NEAR(d.x() * c.back.x() + d.y() * c.back.y(), std::cos(M_PI / 6), 1e-6)
                << c.tip.x() << "," << c.tip.y();
        }
        // The dot product is the same on both sides of the shaft, so two identical strokes would
        // pass the loop above.
        EXPECT_NE(device.lines()[1].line, device.lines()[2].line);
    }

    RecordingPaintDevice device;
    QPainter painter(&device);
    // A zero-length shaft has no direction, and normalising it would divide by zero; the three
    // lines must still come out finite.
    DrawArrow(&painter, QPointF(5, 5), QPointF(5, 5), 10, 30);
    painter.end();
    ASSERT_EQ(device.lines().size(), 3);
    for (const RecordedLine &l : device.lines())
        EXPECT_TRUE(std::isfinite(l.line.x1()) && std::isfinite(l.line.y1()));
}

TEST(MappingTest, MapRectToImageScalesInSinglePrecision)
{
    const QImage image(800, 600, QImage::Format_RGB32);
    const QRect view(100, 50, 400, 300);
    const QRectF selection(150.7, 80.2, 100.5, 50);
    // The scale is 800 / 400 = 2. x is 50.7, cut to 50, giving 100; y is 30.2, cut to 30, giving
    // 60. The width is not cut: 100.5 * 2 = 201.
    const QRectF expected(100, 60, 201, 100);  // offsets truncated first
    EXPECT_EQ(MapRectToImage(view, &image, selection), expected);
    EXPECT_EQ(MapRectToImage(view, image, selection), expected);
    EXPECT_EQ(MapRectToImage(view, nullptr, selection), QRectF());

    const QImage odd(1000, 1000, QImage::Format_RGB32);
    const QRectF r = MapRectToImage(QRect(0, 0, 3, 3), odd, QRectF(1, 1, 1, 1));
    // The float nearest to 1000 / 3 differs from the double, so the exact comparisons fail if the
    // scale is kept as a double.
    const float s = float(1000.0 / 3);
    EXPECT_EQ(r.x(), double(s));
    EXPECT_EQ(r.width(), double(s));
}

TEST(MappingTest, InverseMappingUndoesTheTransform)
{
    const QTransform transforms[] = {
        QTransform(2, 0, 0, 3, 10, 20),
        QTransform().translate(300, 40).rotate(90),
        QTransform().translate(-5, 7).rotate(30).scale(1.5, 1.5),
    };
    const QPointF points[] = {{30, 50}, {0, 0}, {-12.5, 400}};
    for (const QTransform &m : transforms)
        for (const QPointF &p : points) {
            const QPointF back = MapPointInverse(m.map(p), m);
            EXPECT_NEAR(back.x(), p.x(), 1e-3);
            EXPECT_NEAR(back.y(), p.y(), 1e-3);
        }
    EXPECT_EQ(MapPointInverse(QPointF(30, 50), QTransform(2, 0, 0, 3, 10, 20)), QPointF(10, 10));
    // Single precision throughout: 0.1 comes back as the float nearest to it.
    const QPointF single = MapPointInverse(QPointF(0.1, 0.2), QTransform());
    EXPECT_EQ(single.x(), double(0.1f));
    EXPECT_EQ(single.y(), double(0.2f));

    EXPECT_EQ(MapRectInverse(QRect(0, 0, 100, 100), QTransform::fromScale(2, 2)), QRect(0, 0, 50, 50));
    EXPECT_EQ(MapRectInverse(QRect(20, 40, 11, 21), QTransform(2, 0, 0, 2, 10, 0)), QRect(5, 20, 6, 11));
    // A quarter turn swaps the extents.
    EXPECT_EQ(MapRectInverse(QRect(0, 0, 40, 20), QTransform().rotate(90)).size(), QSize(20, 40));
}

TEST(PlacementTest, ClampPopupPosKeepsThePopupInside)
{
    const QRect bounds(0, 0, 1024, 768);  // right 1023, bottom 767
    const QSize size(200, 100);
    struct Case { QPoint anchor; QPoint pos; };
    // The pop-up's bottom centre goes to the anchor: x is 500 - 200 / 2, y is 400 - 100. On the
    // right only the centre is held, so at 923 half the pop-up reaches past the edge.
    const Case cases[] = {
        {{500, 400}, {400, 300}},   // centred above the anchor
        {{1023, 400}, {923, 300}},  // centre on the right edge
        {{1100, 400}, {923, 300}},  // centre pushed back to the right edge
        {{30, 400}, {0, 300}},      // left edge at the bounds' left
        {{500, 900}, {400, 667}},   // bottom edge at the bounds' bottom
        {{500, 20}, {400, -80}},    // nothing checks the top
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClampPopupPos(c.anchor, size, bounds), c.pos) << c.anchor.x() << "," << c.anchor.y();
    // Narrower bounds than the pop-up: the left edge wins.
    EXPECT_EQ(ClampPopupPos(QPoint(50, 50), QSize(300, 10), QRect(0, 0, 100, 100)), QPoint(0, 40));
}

} // namespace
