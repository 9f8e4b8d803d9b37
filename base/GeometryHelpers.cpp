/*
 * Computes angles, outlines and coordinate mappings, and paints wave lines and arrows from them.
 * DrawWaveLine takes its direction from CalcLineAngle and GetAngleBetween subtracts two RayAngle
 * results, so a change to either angle function shows in its caller. The MapRectToImage overloads
 * all end in the one that takes a size, and MapRectInverse sends each corner through
 * MapPointInverse. The mappings round intermediate values to single precision through toFloat.
 * Nothing is kept between calls.
 */
#include "GeometryHelpers.h"

#include "BuildTraits.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace {

// Rounds to single precision for certain. GCC 12's vectorizer can drop a
// double -> float -> double round trip when the float feeds a double
// product; the volatile store keeps the rounding the mapping relies on.
float toFloat(double value)
{
    volatile float rounded = float(value);
    return rounded;
}

} // namespace

int CalcLineAngle(QLine line)
{
    const int dx = line.x2() - line.x1();
    const int dy = line.y2() - line.y1();
    // A vertical line divides by zero on purpose: IEEE gives ±infinity and
    // atan of it ±90 degrees.
    const float t = float(dy) / float(dx);
    int angle = int(std::atan(t) * 180 / 3.1415927f);
    // atan covers only the right half, -90 to 90, so lines to the left are turned by half a
    // circle: an offset of (-10, 10) gives about -45, then 135. An offset of (-10, -10) also has
    // dy < 0 but must get only the 180, hence the else.
    if (dx < 0)
        angle += 180;
    else if (dy < 0)
        angle += 360;
    return angle;
}

float RayAngle(QPoint a, QPoint b)
{
    const float dx = float(b.x() - a.x());
    const float dy = float(b.y() - a.y());
    const float angle = std::atan2(dy, dx) * 180 / 3.1415925f;
    // atan2 gives -180 to 180; the upper half of the screen is negative and moves to 180 to 360.
    // Equal points give 0.
    return dy < 0 ? angle + 360 : angle;
}

float GetAngleBetween(QPoint p1, QPoint centre, QPoint p2)
{
    const float begin = RayAngle(centre, p1);
    const float end = RayAngle(centre, p2);
    float result = end - begin;
    const int dx1 = p1.x() - centre.x();
    const int dy1 = p1.y() - centre.y();
    const int dx2 = p2.x() - centre.x();
    const int dy2 = p2.y() - centre.y();
    // When the rays lie on either side of the positive x axis, the plain difference is a whole
    // turn off: from 350 to 10 degrees it is -340, corrected to 20; from 10 to 350 it is 340,
    // corrected to -20. The result is signed, and other positions keep the plain difference, which
    // may exceed 180.
    if (dx1 > 0 && dx2 > 0) {
        if (dy1 < 0 && dy2 >= 0)
            result += 360;
        else if (dy2 < 0 && dy1 >= 0)
            result -= 360;
    }
    return result;
}

double PointDistance(QPoint a, QPoint b)
{
    const int dx = a.x() - b.x();
    const int dy = a.y() - b.y();
    // The sum is formed in int before the conversion, so it must fit: offsets up to 32767 on both
    // axes do.
    return std::sqrt(double(dx * dx + dy * dy));
}

QPolygon TrianglePolygon(QRect r)
{
    QPolygon polygon;
    polygon << QPoint(r.center().x(), r.top()) << r.bottomRight() << r.bottomLeft();
    return polygon;
}

QPolygon RectanglePolygon(QRect r)
{
    QPolygon polygon;
    polygon << r.topLeft() << r.topRight() << r.bottomRight() << r.bottomLeft();
    return polygon;
}

QPolygon StarPolygon(QRect r)
{
    const int w = r.width();
    const int h = r.height();
    const QPointF p0(r.center().x(), r.top());
    const QPointF p2(r.left(), r.top() + h * 5 / 12);
    const QPointF p4(r.left() + w / 5, r.bottom());
    const QPointF p6(r.left() + w * 4 / 5, r.bottom());
    const QPointF p8(r.right(), r.top() + h * 5 / 12);

    // The five lines join the star's tips crosswise, and their crossings are the inner corners.
    // The points then alternate tip and inner corner, running from the top down the left side and
    // back up the right.
    const QLineF l1(p0, p4), l2(p0, p6), l3(p2, p8), l4(p2, p6), l5(p4, p8);
    auto cross = [](const QLineF &a, const QLineF &b) {
        QPointF p;
        a.intersects(b, &p);
        return p;
    };
    const QPointF points[10] = {p0, cross(l1, l3), p2, cross(l1, l4), p4,
                                cross(l4, l5), p6, cross(l2, l5), p8, cross(l2, l3)};
    QPolygon polygon;
    for (const QPointF &p : points)
        polygon << QPoint(int(p.x()), int(p.y()));
    return polygon;
}

void DrawWaveLine(QPainter *painter, QPoint start, QPoint end)
{
    DrawWaveLine(painter, start, end, BuildTraits::current().waveLinePenWidth2);
}

void DrawWaveLine(QPainter *painter, QPoint start, QPoint end, bool penWidth2)
{
    if (!painter)
        return;
    const float dx = float(end.x() - start.x());
    const float dy = float(end.y() - start.y());
    const int length = int(std::sqrt(dx * dx + dy * dy));
    // This also keeps equal points away from CalcLineAngle, where they would give 0/0.
    if (length < 10)
        return;

    const QPen oldPen = painter->pen();
    if (penWidth2) {
        QPen pen = oldPen;
        pen.setWidth(2);
        painter->setPen(pen);
    }

    QVector<QPointF> points;
    points.reserve(length);
    // drawLines takes the points in pairs, 0-1, 2-3 and so on, which makes the dashes and the gaps
    // between them. The wave is built along the x axis, one point per pixel, and turned into place
    // below.
    for (int i = 0; i < length; ++i)
        points.append(QPointF(i, toFloat(1.1 * std::sin(0.6 * i))));

    const int angle = CalcLineAngle(QLine(start, end));
    // Translating first makes the rotation turn about start. The angle is in whole degrees, so the
    // far end may miss the given end slightly: up to about 5 pixels at length 300.
    painter->translate(start);
    painter->rotate(angle);
    painter->drawLines(points);
    // Undone in reverse order, since each call works in the coordinates left by the one before.
    painter->rotate(-angle);
    painter->translate(-start);
    painter->setPen(oldPen);
}

void DrawArrow(QPainter *painter, QPointF start, QPointF tip, int headLength, double headAngle)
{
    if (!painter)
        return;
    painter->drawLine(start, tip);

    const double dx = tip.x() - start.x();
    const double dy = tip.y() - start.y();
    // A zero-length arrow has no direction; its head opens to the left.
    double theta = 0;
    if (dx != 0 || dy != 0) {
        // A vertical shaft divides by zero and atan gives ±90 degrees. atan cannot tell left from
        // right, so leftward arrows get half a turn more.
        theta = std::atan(dy / dx);
        if (dx < 0)
            theta += 3.1415927;
    }
    const double alpha = headAngle * 3.1415927 / 180;
    // Subtracting from the tip points the strokes backwards: from (0, 0) to (100, 0) with length
    // 10 and angle 30 they start at about (91.3, -5) and (91.3, 5).
    const QPointF p1 = tip - headLength * QPointF(std::cos(theta + alpha), std::sin(theta + alpha));
    const QPointF p2 = tip - headLength * QPointF(std::cos(theta - alpha), std::sin(theta - alpha));
    painter->drawLine(p1, tip);
    painter->drawLine(p2, tip);
}

QRectF MapRectToImage(QRect viewRect, const QImage *image, QRectF selection)
{
    if (!image)
        return QRectF();
    return MapRectToImage(viewRect, *image, selection);
}

QRectF MapRectToImage(QRect viewRect, const QImage &image, QRectF selection)
{
    return MapRectToImage(viewRect, image.size(), selection);
}

QRectF MapRectToImage(QRect viewRect, QSize imageSize, QRectF selection)
{
    // viewRect must have a width and height above zero, as both are divisors.
    const float sx = toFloat(double(imageSize.width()) / viewRect.width());
    const float sy = toFloat(double(imageSize.height()) / viewRect.height());
    // The offset is cut to whole view pixels before scaling, but the size is not: at scale 2, an
    // offset of 100.7 gives 200, while a width of 50.5 gives 101.
    const float x = toFloat(int(selection.left() - viewRect.left()) * sx);
    const float y = toFloat(int(selection.top() - viewRect.top()) * sy);
    return QRectF(x, y, selection.width() * sx, selection.height() * sy);
}

QPointF MapPointInverse(QPointF p, const QTransform &m)
{
    const float a = toFloat(p.x() - m.dx());
    const float c = toFloat(p.y() - m.dy());
    // This is the determinant with its sign turned, and both numerators below are turned to match.
    // With scale 2 and dx 10, p.x 30 gives a = 20, det = -4 and x = -40 / -4 = 10. The matrix must
    // be invertible, and its projective part is ignored.
    const float det = toFloat(m.m12() * m.m21() - m.m11() * m.m22());
    const float x = toFloat((m.m21() * c - m.m22() * a) / det);
    const float y = toFloat((m.m12() * a - m.m11() * c) / det);
    return QPointF(x, y);
}

QRect MapRectInverse(QRect r, const QTransform &m)
{
    // All four corners are needed, because a rotation or mirroring can make any of them the
    // outermost.
    const QPointF corners[4] = {MapPointInverse(r.topLeft(), m), MapPointInverse(r.topRight(), m),
                                MapPointInverse(r.bottomLeft(), m), MapPointInverse(r.bottomRight(), m)};
    qreal minX = corners[0].x(), maxX = minX, minY = corners[0].y(), maxY = minY;
    for (const QPointF &p : corners) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    const int left = int(minX), right = int(maxX), top = int(minY), bottom = int(maxY);
    // QRect's right and bottom are the last pixels inside, hence the + 1: under the identity, a
    // width of 10 has corners 0 and 9 and comes back as 10.
    return QRect(left, top, right - left + 1, bottom - top + 1);
}

QPoint ClampPopupPos(QPoint anchor, QSize size, QRect bounds)
{
    const int w = size.width();
    const int h = size.height();
    // The anchor is the middle of the pop-up's lower edge: anchor (100, 80) with size 40 x 20
    // gives (80, 60).
    int x = anchor.x() - w / 2;
    int y = anchor.y() - h;
    if (x + w / 2 > bounds.right())
        x = bounds.right() - w / 2;
    if (y + h > bounds.bottom())
        y = bounds.bottom() - h;
    // Tested after the right edge, so that this result stands when both apply.
    if (x < bounds.left())
        x = bounds.left();
    return QPoint(x, y);
}
