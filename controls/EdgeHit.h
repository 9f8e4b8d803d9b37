#pragma once
// Where a point lies on a window's border.
#include <QRect>

struct EdgeHit
{
    bool onEdge = false;
    bool left = false;
    bool right = false;
    bool top = false;
    bool bottom = false;
    bool topLeft = false;
    bool bottomLeft = false;
    bool topRight = false;
    bool bottomRight = false;

    // Bands of edgeWidth + 1 pixels, bounds inclusive: the right and bottom bands reach
    // one pixel past the last column and row.
    static EdgeHit Of(QPoint p, const QRect &r, int edgeWidth)
    {
        EdgeHit h;
        const int x = r.x(), y = r.y(), w = r.width(), hh = r.height(), b = edgeWidth;
        h.left = p.x() >= x && p.x() <= x + b;
        h.right = p.x() >= x + w - b && p.x() <= x + w;
        h.top = p.y() >= y && p.y() <= y + b;
        h.bottom = p.y() >= y + hh - b && p.y() <= y + hh;
        h.topLeft = h.top && h.left;
        h.bottomLeft = h.bottom && h.left;
        h.topRight = h.top && h.right;
        h.bottomRight = h.bottom && h.right;
        h.onEdge = h.left || h.right || h.top || h.bottom;
        return h;
    }
};
