/*
 * Does the geometry, pixel scaling and glyph drawing behind the raster helpers. The pixel
 * functions work on caller-owned buffers of packed 3-byte pixels and check sizes before writing,
 * so a refused request leaves the target as it was. Scaling picks between averaging whole blocks
 * and a fixed-point bilinear pass that keeps two stretched source rows at a time. The glyph is a
 * table of path steps, turned into a painter path once and then scaled to each requested area.
 */
#include "RasterHelpers.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

// The tighter side of the box fixes the size and the other side is centred. For 16:9 in a 100 x
// 100 box at 0,0 the height is 100 * 9 / 16 = 56, so top is 22 and bottom 78.
int FitRectKeepAspect(int left, int top, int right, int bottom, int aspectW, int aspectH,
                      int *outLeft, int *outTop, int *outRight, int *outBottom)
{
    const int bw = right - left;
    const int bh = bottom - top;
    // The return value is 0 here too, so a caller must preset the outputs to notice an empty box.
    if (bw <= 0 || bh <= 0 || aspectW <= 0 || aspectH <= 0)
        return 0;

    if (double(aspectW) / aspectH > double(bw) / bh) {
        const int fh = bw * aspectH / aspectW;
        *outLeft = left;
        *outRight = right;
        *outTop = top + (bh - fh) / 2;
        *outBottom = top + (bh + fh) / 2;
    } else {
        // Equal aspects also come here and fill the box: 4:3 in 640 x 480 gives 480 * 4 / 3 = 640.
        const int fw = bh * aspectW / aspectH;
        *outTop = top;
        *outBottom = bottom;
        *outLeft = left + (bw - fw) / 2;
        *outRight = left + (bw + fw) / 2;
    }
    return 0;
}

void CropCenterRgb24(unsigned char *dst, const unsigned char *src, unsigned srcW, unsigned srcH,
                     unsigned cropW, unsigned cropH)
{
    if (!dst || !src || cropW > srcW || cropH > srcH)
        return;
    // An odd surplus leaves its extra pixel on the right: 5 wide cropped to 2 starts at 1,
    // dropping one pixel on the left and two on the right.
    const unsigned x0 = (srcW - cropW) / 2;
    const unsigned y0 = (srcH - cropH) / 2;
    for (unsigned y = y0; y < y0 + cropH; ++y)
        std::memcpy(dst + size_t(y - y0) * cropW * 3, src + (size_t(y) * srcW + x0) * 3, size_t(cropW) * 3);
}

namespace {

// Needs a source of exactly dstW * n by dstH * n pixels; with n = 1 it is a plain copy.
void boxAverage(unsigned char *dst, const unsigned char *src, unsigned srcW, unsigned dstW,
                unsigned dstH, unsigned n)
{
    for (unsigned y = 0; y < dstH; ++y) {
        for (unsigned x = 0; x < dstW; ++x) {
            for (unsigned c = 0; c < 3; ++c) {
                unsigned sum = 0;
                for (unsigned sy = y * n; sy < y * n + n; ++sy)
                    for (unsigned sx = x * n; sx < x * n + n; ++sx)
                        sum += src[(size_t(sy) * srcW + sx) * 3 + c];
                // Dividing twice equals one division by n * n, rounded down: 255, 255, 255 and 254
                // sum to 1019, then 509, then 254.
                dst[(size_t(y) * dstW + x) * 3 + c] = static_cast<unsigned char>(sum / n / n);
            }
        }
    }
}

// One source row stretched to dstW pixels, 6-bit fixed-point positions.
void horizontalPass(unsigned char *out, const unsigned char *row, unsigned dstW, unsigned xstep,
                    unsigned xtail)
{
    const unsigned char *p = row;
    unsigned frac = 0;
    unsigned x = 0;
    for (; x < dstW - xtail; ++x) {
        // The test is > and not >=, so a sample exactly on a pixel stays at the one before with
        // weight 64 on the next. Stretching 2 pixels to 4 has xstep 32, and x = 2 reaches frac 64
        // with p still on pixel 0; advancing there would read past the row.
        while (frac > 64) {
            frac -= 64;
            p += 3;
        }
        // Adding 32 rounds to nearest: 10 and 13 at frac 32 give 768 >> 6 = 12.
        for (unsigned c = 0; c < 3; ++c)
            out[x * 3 + c] = static_cast<unsigned char>(((64 - frac) * p[c] + frac * p[c + 3] + 32) >> 6);
        frac += xstep;
    }
    // The tail lies beyond the last source pixel, so it repeats the pixel before it. The main loop
    // has always written at least one.
    for (; x < dstW; ++x)
        std::memcpy(out + x * 3, out + (x - 1) * 3, 3);
}

} // namespace

void ResampleRgb24(unsigned char *dst, const unsigned char *src, unsigned srcW, unsigned srcH,
                   unsigned dstW, unsigned dstH)
{
    if (!dst || !src || srcW == 0 || srcH == 0 || dstW == 0 || dstH == 0)
        return;

    // Only the same whole factor on both axes qualifies: 640 x 480 to 320 x 240 averages 2 x 2
    // blocks, while 320 x 480 goes on to the bilinear path.
    if (srcW % dstW == 0 && srcH % dstH == 0 && srcW / dstW == srcH / dstH) {
        boxAverage(dst, src, srcW, dstW, dstH, srcW / dstW);
        return;
    }
    // The bilinear method reads the pixel after each sample and the row after
    // each row: it needs two of each on both sides.
    if (srcW < 2 || srcH < 2 || dstW < 2 || dstH < 2)
        return;

    // Steps are in 1/64 of a source pixel: 1280 to 1024 gives 80, or 1.25 pixels.
    const unsigned xstep = srcW * 64 / dstW;
    const unsigned ystep = srcH * 64 / dstH;
    // Counts the outputs whose position would pass the last source pixel. For 2 to 4, the last
    // usable index is 1 * 4 / 2 = 2, leaving a tail of 1.
    const unsigned xtail = dstW - (srcW - 1) * dstW / srcW - 1;
    const unsigned ytail = dstH - (srcH - 1) * dstH / srcH - 1;
    const size_t srcRow = size_t(srcW) * 3;
    const size_t dstRow = size_t(dstW) * 3;

    std::unique_ptr<unsigned char[]> bufA(new (std::nothrow) unsigned char[dstRow]);
    std::unique_ptr<unsigned char[]> bufB(new (std::nothrow) unsigned char[dstRow]);
    if (!bufA || !bufB)
        return;
    // The raw pointers get swapped below; ownership stays with bufA and bufB.
    unsigned char *a = bufA.get();
    unsigned char *b = bufB.get();

    // With a step of exactly one source pixel a row stands for its own pass.
    auto pass = [&](unsigned char *out, const unsigned char *row) {
        // A step of 64 cannot occur when dstW exceeds srcW, so copying dstRow bytes stays inside
        // the source row.
        if (xstep == 64)
            std::memcpy(out, row, dstRow);
        else
            horizontalPass(out, row, dstW, xstep, xtail);
    };

    const unsigned char *s = src;
    // From here on `a` holds the stretched row at `s` and `b` the one after it; the blend below
    // relies on that pairing.
    pass(a, s);
    pass(b, s + srcRow);
    std::memcpy(dst, a, dstRow);
    unsigned yfrac = ystep;

    unsigned y = 1;
    for (; y < dstH - ytail; ++y) {
        unsigned char *out = dst + y * dstRow;
        if (ystep == 64) {
            s += srcRow;
            pass(out, s);
            continue;
        }
        // Past 128 the position moves two rows or more, so neither buffer can be reused. With
        // xstep 64 a pass is just a copy, and both are refilled.
        if (yfrac > 128 || (xstep == 64 && yfrac > 64)) {
            while (yfrac > 64) {
                yfrac -= 64;
                s += srcRow;
            }
            pass(a, s);
            pass(b, s + srcRow);
        } else if (yfrac > 64) {
            yfrac -= 64;
            s += srcRow;
            // Moving one row down turns the old `b` into the new `a`, so only one row needs
            // stretching. With ystep 96, y = 1 leaves yfrac 32 and blends source rows 1 and 2
            // equally.
            std::swap(a, b);
            pass(b, s + srcRow);
        }
        for (size_t j = 0; j < dstRow; ++j)
            out[j] = static_cast<unsigned char>(((64 - yfrac) * a[j] + yfrac * b[j] + 32) >> 6);
        yfrac += ystep;
    }
    for (; y < dstH; ++y)
        std::memcpy(dst + y * dstRow, dst + (y - 1) * dstRow, dstRow);
}

namespace {

struct GlyphStep
{
    // 'M' and 'L' use the first x, y pair of `v`; 'C' uses three pairs, two control points and
    // then the end point; 'Z' uses none.
    char op;  // 'M' move, 'L' line, 'C' cubic, 'Z' close
    float v[6];
};

// A document camera on its base, in glyph units around the origin:
// the lens, the arm and the base plate.
const GlyphStep kGlyph[] = {
    {'M', {0.3000f, -0.3000f}},
    {'C', {0.3000f, -0.2772f, 0.2940f, -0.2548f, 0.2826f, -0.2350f}},
    {'C', {0.2712f, -0.2152f, 0.2548f, -0.1988f, 0.2350f, -0.1874f}},
    {'C', {0.2152f, -0.1760f, 0.1928f, -0.1700f, 0.1700f, -0.1700f}},
    {'C', {0.1472f, -0.1700f, 0.1248f, -0.1760f, 0.1050f, -0.1874f}},
    {'C', {0.0852f, -0.1988f, 0.0688f, -0.2152f, 0.0574f, -0.2350f}},
    {'C', {0.0460f, -0.2548f, 0.0400f, -0.2772f, 0.0400f, -0.3000f}},
    {'C', {0.0400f, -0.3228f, 0.0460f, -0.3452f, 0.0574f, -0.3650f}},
    {'C', {0.0688f, -0.3848f, 0.0852f, -0.4012f, 0.1050f, -0.4126f}},
    {'C', {0.1248f, -0.4240f, 0.1472f, -0.4300f, 0.1700f, -0.4300f}},
    {'C', {0.1928f, -0.4300f, 0.2152f, -0.4240f, 0.2350f, -0.4126f}},
    {'C', {0.2548f, -0.4012f, 0.2712f, -0.3848f, 0.2826f, -0.3650f}},
    {'C', {0.2940f, -0.3452f, 0.3000f, -0.3228f, 0.3000f, -0.3000f}},
    {'Z', {}},
    {'M', {-0.0345f, -0.0341f}},
    {'C', {-0.0647f, 0.0090f, -0.0974f, 0.0493f, -0.1293f, 0.0826f}},
    {'C', {-0.1612f, 0.1159f, -0.1912f, 0.1412f, -0.2163f, 0.1558f}},
    {'C', {-0.2413f, 0.1704f, -0.2606f, 0.1738f, -0.2721f, 0.1657f}},
    {'C', {-0.2836f, 0.1577f, -0.2869f, 0.1384f, -0.2818f, 0.1099f}},
    {'C', {-0.2766f, 0.0813f, -0.2632f, 0.0445f, -0.2428f, 0.0031f}},
    {'C', {-0.2224f, -0.0383f, -0.1957f, -0.0827f, -0.1655f, -0.1259f}},
    {'C', {-0.1353f, -0.1690f, -0.1026f, -0.2093f, -0.0707f, -0.2426f}},
    {'C', {-0.0388f, -0.2759f, -0.0088f, -0.3012f, 0.0163f, -0.3158f}},
    {'C', {0.0413f, -0.3304f, 0.0606f, -0.3338f, 0.0721f, -0.3257f}},
    {'C', {0.0836f, -0.3177f, 0.0869f, -0.2984f, 0.0818f, -0.2699f}},
    {'C', {0.0766f, -0.2413f, 0.0632f, -0.2045f, 0.0428f, -0.1631f}},
    {'C', {0.0224f, -0.1217f, -0.0043f, -0.0773f, -0.0345f, -0.0341f}},
    {'Z', {}},
    {'M', {-0.4000f, 0.4600f}},
    {'L', {0.4000f, 0.4600f}},
    {'C', {0.4330f, 0.4600f, 0.4495f, 0.4495f, 0.4450f, 0.4450f}},
    {'C', {0.4495f, 0.4495f, 0.4600f, 0.4330f, 0.4600f, 0.4000f}},
    {'L', {0.4400f, 0.4000f}},
    {'L', {0.4400f, 0.3400f}},
    {'L', {0.4600f, 0.3200f}},
    {'C', {0.4600f, 0.2870f, 0.4495f, 0.2705f, 0.4450f, 0.2750f}},
    {'C', {0.4495f, 0.2705f, 0.4330f, 0.2600f, 0.4000f, 0.2600f}},
    {'L', {0.2800f, 0.2600f}},
    {'C', {0.2800f, 0.2100f, 0.2000f, 0.2100f, 0.2000f, 0.2600f}},
    {'L', {0.0500f, 0.2600f}},
    {'C', {0.0500f, 0.2100f, -0.0500f, 0.2100f, -0.0500f, 0.2600f}},
    {'L', {-0.2000f, 0.2600f}},
    {'C', {-0.2000f, 0.2100f, -0.2800f, 0.2100f, -0.2800f, 0.2600f}},
    {'L', {-0.4000f, 0.2600f}},
    {'C', {-0.4330f, 0.2600f, -0.4495f, 0.2705f, -0.4450f, 0.2750f}},
    {'C', {-0.4495f, 0.2705f, -0.4600f, 0.2870f, -0.4600f, 0.3200f}},
    {'L', {-0.4400f, 0.3400f}},
    {'L', {-0.4400f, 0.4000f}},
    {'L', {-0.4600f, 0.4000f}},
    {'C', {-0.4600f, 0.4330f, -0.4495f, 0.4495f, -0.4450f, 0.4450f}},
    {'C', {-0.4495f, 0.4495f, -0.4330f, 0.4600f, -0.4000f, 0.4600f}},
    {'Z', {}},
};

QPainterPath glyphPath()
{
    QPainterPath path;
    for (const GlyphStep &s : kGlyph) {
        switch (s.op) {
        case 'M': path.moveTo(s.v[0], s.v[1]); break;
        case 'L': path.lineTo(s.v[0], s.v[1]); break;
        case 'C': path.cubicTo(s.v[0], s.v[1], s.v[2], s.v[3], s.v[4], s.v[5]); break;
        default: path.closeSubpath(); break;
        }
    }
    return path;
}

} // namespace

// The translation, scale, antialiasing hint, brush and pen stay set on the painter afterwards, so
// a caller that draws on must save and restore around the call.
void DrawVectorGlyph(QPainter *painter, int w, int h, const QColor &fill)
{
    if (!painter)
        return;
    static const QPainterPath path = glyphPath();
    // Integer arithmetic on the shorter side: 64 gives 51 pixels per glyph unit.
    const qreal scale = std::min(w, h) * 8 / 10;

    painter->translate(w / 2, h / 2);
    painter->scale(scale, scale);
    painter->setRenderHint(QPainter::Antialiasing, true);

    painter->save();
    // The offset is in glyph units, about 5 pixels at scale 51. The shadow is filled first so that
    // the glyph covers it.
    painter->translate(0.1, 0.1);
    painter->fillPath(path, QBrush(QColor(0, 0, 0, 63), Qt::SolidPattern));
    painter->restore();

    painter->setBrush(QBrush(fill, Qt::SolidPattern));
    // The pen width scales too: 0.02 is about one pixel at scale 51.
    painter->setPen(QPen(QBrush(Qt::black, Qt::SolidPattern), 0.02, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    painter->drawPath(path);
}
