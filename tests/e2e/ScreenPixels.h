#pragma once
// Pixel counts in screenshots of the end-to-end tests.
#include <QColor>
#include <QImage>
#include <QRect>

#include <functional>

namespace e2e {

// How many pixels of a rectangle of the shot (clipped to it) match.
inline int CountPixels(const QImage &shot, const QRect &r, const std::function<bool(QColor)> &match)
{
    int n = 0;
    const QRect in = r & shot.rect();
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x)
            n += match(shot.pixelColor(x, y));
    return n;
}

} // namespace e2e
