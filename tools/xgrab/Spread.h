#pragma once
// How far the grey levels of part of a screenshot spread, sampled every fourth pixel: 0 for one
// plain colour (a page before its first picture). The grabber prints it; the walks ask it of
// their kept shots.
#include <QImage>
#include <QRect>

#include <algorithm>

namespace xgrab {

inline int Spread(const QImage &shot, const QRect &r)
{
    int lo = 255, hi = 0;
    const QRect in = r & shot.rect();
    for (int y = in.top(); y <= in.bottom(); y += 4)
        for (int x = in.left(); x <= in.right(); x += 4) {
            const int v = qGray(shot.pixel(x, y));
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    return std::max(0, hi - lo);
}

} // namespace xgrab
