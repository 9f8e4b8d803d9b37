// How a translucent window's shape fits its painting: without a compositor the X server shows
// every pixel of the shape as painted, a transparent one black, a faint one dark.
#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>

struct ShapeFit
{
    int faintInside = 0;  // in the shape, painted less than half opaque
    int opaqueOutside = 0; // painted at least half opaque, cut off by the shape
};

inline ShapeFit FitOfShape(QWidget &window)
{
    QImage painted(window.size(), QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    window.render(&painted, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::IgnoreMask);
    const QRegion shape = window.mask().isEmpty() ? QRegion(window.rect()) : window.mask();
    ShapeFit fit;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x) {
            const bool opaque = qAlpha(painted.pixel(x, y)) >= 128;
            const bool inside = shape.contains(QPoint(x, y));
            fit.faintInside += inside && !opaque;
            fit.opaqueOutside += !inside && opaque;
        }
    return fit;
}
