/*
 * Turns the corner string into four points, measures the rectangle they span and pairs each corner
 * with its place there for ImageMagick's perspective distortion.
 */
#include "PageCorners.h"

#include <QList>
#include <QPointF>

#include <algorithm>
#include <cmath>

QStringList PageCorners::straighteningArgs(const QString &corners)
{
    QList<QPointF> c;
    for (const QString &pair : corners.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList xy = pair.split(u',');
        if (xy.size() == 2)
            c << QPointF(xy[0].toDouble(), xy[1].toDouble());
    }
    if (c.size() != 4)
        return {};
    auto length = [](QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); };
    // The longer of two opposite edges counts, so the shorter one is stretched and no detail is
    // squeezed: top 300 and bottom 400 give width 400.
    const int w = int(std::max(length(c[0], c[1]), length(c[3], c[2])));
    const int h = int(std::max(length(c[0], c[3]), length(c[1], c[2])));
    const QPointF to[4] = {{0, 0}, {double(w), 0}, {double(w), double(h)}, {0, double(h)}};
    QStringList points;
    for (int i = 0; i < 4; ++i)
        points << QString("%1,%2 %3,%4").arg(c[i].x()).arg(c[i].y()).arg(to[i].x()).arg(to[i].y());
    return {"-distort", "Perspective", points.join(u' '), "-crop", QString("%1x%2+0+0").arg(w).arg(h), "+repage"};
}
