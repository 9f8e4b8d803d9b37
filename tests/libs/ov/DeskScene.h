#pragma once
// A printed page lying tilted on a textured desk, rendered in code.
#include "ov.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QRandomGenerator>
#include <QTransform>

#include <array>
#include <cmath>

struct DeskScene {
    static constexpr int kWidth = 1280, kHeight = 960;
    static constexpr int kPageW = 560, kPageH = 760;
    // Where the page's corners land, clockwise from top-left.
    std::array<QPointF, 4> corners{QPointF(330, 95), QPointF(880, 175), QPointF(790, 905), QPointF(250, 830)};
    // Text lines: page y of each line; word blocks run from x 50 to 510.
    static constexpr int kLines = 14;
    static int lineY(int i, int variant) { return 90 + i * 45 + (variant ? 22 : 0); }

    static QImage desk(quint32 seed)
    {
        QImage img(kWidth, kHeight, QImage::Format_RGB888);
        QRandomGenerator rng(seed);
        for (int y = 0; y < kHeight; ++y) {
            uchar *row = img.scanLine(y);
            for (int x = 0; x < kWidth; ++x) {
                // Wood-like grain: slow waves along x, a fine ripple and noise.
                const double grain = 18 * std::sin(y * 0.07 + 4 * std::sin(x * 0.004)) + 8 * std::sin(x * 0.9 + y * 0.05);
                const int n = int(rng.bounded(30)) - 15;
                row[3 * x] = uchar(std::clamp(int(120 + grain + n), 0, 255));
                row[3 * x + 1] = uchar(std::clamp(int(80 + grain * 0.8 + n), 0, 255));
                row[3 * x + 2] = uchar(std::clamp(int(50 + grain * 0.5 + n), 0, 255));
            }
        }
        return img;
    }

    // Page content in page coordinates; variant 1 is another page (lines moved, a picture).
    static void drawPage(QPainter &p, QColor paper, int variant)
    {
        p.fillRect(QRectF(0, 0, kPageW, kPageH), paper);
        QRandomGenerator rng(7 + variant);
        for (int i = 0; i < kLines; ++i) {
            if (variant && i >= 3 && i < 8)
                continue; // the picture's place
            int x = 50;
            while (x < 470) {
                const int w = std::min(20 + int(rng.bounded(60)), 510 - x);
                p.fillRect(QRectF(x, lineY(i, variant), w, 12), QColor(30, 30, 30));
                x += w + 12;
            }
            p.fillRect(QRectF(490, lineY(i, variant), 20, 12), QColor(30, 30, 30)); // every line ends at 510
        }
        if (variant)
            p.fillRect(QRectF(80, 250, 400, 220), QColor(60, 110, 170));
    }

    QTransform pageToScene() const
    {
        QTransform t;
        const QPolygonF page({QPointF(0, 0), QPointF(kPageW, 0), QPointF(kPageW, kPageH), QPointF(0, kPageH)});
        const QPolygonF placed({corners[0], corners[1], corners[2], corners[3]});
        if (!QTransform::quadToQuad(page, placed, t))
            qFatal("page placement is not a quadrilateral");
        return t;
    }

    QImage render(QColor paper = QColor(245, 245, 240), int variant = 0) const
    {
        QImage img = desk(11);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setTransform(pageToScene());
        drawPage(p, paper, variant);
        return img;
    }

    // The page alone, flat, for the lighting and background tests.
    static QImage flatPage(QColor paper)
    {
        QImage img(kPageW, kPageH, QImage::Format_RGB888);
        QPainter p(&img);
        drawPage(p, paper, 0);
        return img;
    }
};

inline CamImage camFromQImage(const QImage &q)
{
    const QImage bgr = q.convertToFormat(QImage::Format_BGR888);
    const int size[2] = {bgr.width(), bgr.height()};
    return ovCreateImage(size, 3, bgr.constBits(), int(bgr.bytesPerLine()), 0);
}
