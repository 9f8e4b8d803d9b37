#include "ShownPicture.h"

#include <QPainter>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

bool IsUnit(qreal v)
{
    return v == 0 || v == 1 || v == -1;
}

// The linear part of view when it turns by 0, 90, 180 or 270 degrees and does nothing else.
bool QuarterTurn(const QTransform &view, QTransform *turn)
{
    if (!view.isAffine() || !IsUnit(view.m11()) || !IsUnit(view.m12()) || !IsUnit(view.m21())
        || !IsUnit(view.m22()))
        return false;
    *turn = QTransform(view.m11(), view.m12(), view.m21(), view.m22(), 0, 0);
    return turn->determinant() == 1; // a mirror changes the handedness
}

bool GreyRamp(const QList<QRgb> &table)
{
    if (table.size() != 256)
        return false;
    for (int i = 0; i < 256; ++i)
        if (table[i] != qRgb(i, i, i))
            return false;
    return true;
}

// One filtered row across: shown pixel x is filtered from the source pixels at byte offset[x] and
// offset[x] + right with weight[x] (of 256) on the right one. Source pixels are `Bytes` wide;
// `Swap` turns red-first into QRgb's order.
template <int Bytes, int Swap>
void AcrossRow(const uchar *row, const int *offset, const int *weight, int count, int right, QRgb *out)
{
    for (int x = 0; x < count; ++x) {
        const uchar *at = row + offset[x];
        const quint32 wr = quint32(weight[x]), wl = 256 - wr;
        if constexpr (Bytes == 1) {
            const quint32 v = (at[0] * wl + at[right] * wr + 128) >> 8;
            out[x] = 0xff000000u | v * 0x010101u;
        } else {
            // Red and blue a half-word apart, green between: two products filter three channels.
            quint32 l, r;
            std::memcpy(&l, at, 4);
            std::memcpy(&r, at + right, 4);
            const quint32 rb = ((l & 0xff00ffu) * wl + (r & 0xff00ffu) * wr + 0x800080u) >> 8 & 0xff00ffu;
            const quint32 g = ((l & 0xff00u) * wl + (r & 0xff00u) * wr + 0x8000u) >> 8 & 0xff00u;
            out[x] = 0xff000000u | std::rotl(rb, Swap) | g;
        }
    }
}

#if defined(__x86_64__) || defined(__i386__)
// (a * wl + b * wr + 128) / 256 in each 16-bit lane.
__attribute__((target("avx2"))) inline __m256i Blend16(__m256i a, __m256i b, __m256i wl, __m256i wr)
{
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, wl), _mm256_mullo_epi16(b, wr)),
                                              _mm256_set1_epi16(128)),
                             8);
}

// The same, eight pixels at a time: each channel sits in a 16-bit lane, where its filtered sum
// (at most 255 * 256 + 128) fits.
template <int Bytes, int Swap>
__attribute__((target("avx2"))) void AcrossRowAvx2(const uchar *row, const int *offset, const int *weight,
                                                   int count, int right, QRgb *out)
{
    const __m256i low = _mm256_set1_epi32(Bytes == 1 ? 0xff : 0x00ff00ff), whole = _mm256_set1_epi32(0x01000100), opaque = _mm256_set1_epi32(int(0xff000000u));
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(offset + x));
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(weight + x));
        const __m256i wr = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
        const __m256i wl = _mm256_sub_epi16(whole, wr);
        const __m256i l = _mm256_i32gather_epi32(reinterpret_cast<const int *>(row), at, 1);
        const __m256i r = _mm256_i32gather_epi32(reinterpret_cast<const int *>(row + right), at, 1);
        __m256i px;
        if constexpr (Bytes == 1) {
            const __m256i v = Blend16(_mm256_and_si256(l, low), _mm256_and_si256(r, low), wl, wr);
            px = _mm256_or_si256(v, _mm256_or_si256(_mm256_slli_epi32(v, 8), _mm256_slli_epi32(v, 16)));
        } else {
            __m256i rb = Blend16(_mm256_and_si256(l, low), _mm256_and_si256(r, low), wl, wr);
            const __m256i g = Blend16(_mm256_and_si256(_mm256_srli_epi32(l, 8), low),
                                      _mm256_and_si256(_mm256_srli_epi32(r, 8), low), wl, wr);
            if constexpr (Swap == 16)
                rb = _mm256_or_si256(_mm256_slli_epi32(rb, 16), _mm256_srli_epi32(rb, 16));
            px = _mm256_or_si256(rb, _mm256_slli_epi32(g, 8));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + x), _mm256_or_si256(px, opaque));
    }
    AcrossRow<Bytes, Swap>(row, offset + x, weight + x, count - x, right, out + x);
}
#endif

using RowKernel = void (*)(const uchar *, const int *, const int *, int, int, QRgb *);

template <int Bytes, int Swap>
RowKernel Kernel()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return AcrossRowAvx2<Bytes, Swap>;
#endif
    return AcrossRow<Bytes, Swap>;
}

// Source positions of the bilinear filter for n shown pixels out of size source pixels: pixel
// centres mapped back, as the raster engine's filtered draw maps them, clamped at the edges.
void FilterTaps(int n, int size, std::vector<int> *first, std::vector<int> *weight)
{
    first->resize(size_t(n));
    weight->resize(size_t(n));
    const double step = double(size) / n;
    for (int i = 0; i < n; ++i) {
        const double at = std::clamp((i + 0.5) * step - 0.5, 0.0, double(size - 1));
        const int whole = std::min(int(at), size - 2 < 0 ? 0 : size - 2);
        (*first)[size_t(i)] = whole;
        (*weight)[size_t(i)] = size > 1 ? int(std::lround((at - whole) * 256)) : 0;
    }
}

// dst = (top * (256 - weight) + bottom * weight + 128) / 256, byte by byte, weight 0 to 256.
void FilterRows(const uchar *top, const uchar *bottom, int weight, uchar *dst, int bytes)
{
    const quint16 wb = quint16(weight), wt = quint16(256 - weight);
    int i = 0;
#if defined(__SSE2__)
    // Sixteen bits hold 255 * 256 + 128.
    const __m128i zero = _mm_setzero_si128(), vt = _mm_set1_epi16(short(wt)), vb = _mm_set1_epi16(short(wb)),
                  half = _mm_set1_epi16(128);
    const auto blend = [&](__m128i a, __m128i b) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, vt), _mm_mullo_epi16(b, vb)), half), 8);
    };
    for (; i + 16 <= bytes; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(top + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bottom + i));
        const __m128i lo = blend(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
        const __m128i hi = blend(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < bytes; ++i)
        dst[i] = uchar((top[i] * wt + bottom[i] * wb + 128) >> 8);
}

} // namespace

ShownPicture::Pixels ShownPicture::PixelsOf(const QImage &image)
{
    switch (image.format()) {
    case QImage::Format_RGB888:
        return Pixels::Rgb3;
    case QImage::Format_BGR888:
        return Pixels::Bgr3;
    case QImage::Format_RGB32:
        return Pixels::Rgb4;
    case QImage::Format_Grayscale8:
        return Pixels::Grey;
    case QImage::Format_Indexed8: // the library's grey frames
        return GreyRamp(image.colorTable()) ? Pixels::Grey : Pixels::None;
    default:
        return Pixels::None;
    }
}

void ShownPicture::Taps(QSize source, QSize scaled)
{
    if (m_tapsFor == source && m_scaledFor == scaled)
        return;
    FilterTaps(scaled.width(), source.width(), &m_column, &m_columnWeight);
    FilterTaps(scaled.height(), source.height(), &m_row, &m_rowWeight);
    m_tapsFor = source;
    m_scaledFor = scaled;
}

// One pass from the camera's pixels: each shown row is filtered down the source rows into one
// row, then across it, and written straight to its (turned) place. The raster engine converts
// each source pixel it reads to 32 bits, and turned it needs a scaled copy and a separate turn.
void ShownPicture::Scale(const QImage &image, Pixels pixels, QSize scaled, const QRect &part, const QTransform &turn)
{
    const QRectF bounds = turn.mapRect(QRectF(part));
    const QSize shownSize = bounds.size().toSize();
    if (m_shown.size() != shownSize || m_shown.format() != QImage::Format_RGB32)
        m_shown = QImage(shownSize, QImage::Format_RGB32);
    Taps(image.size(), scaled);
    // Where scaled pixel (part.x(), part.y()) lands and how far one step along a row or down a
    // column moves, in pixels.
    const QTransform place = turn * QTransform::fromTranslate(-bounds.x(), -bounds.y());
    const qsizetype line = m_shown.bytesPerLine() / 4;
    const qsizetype along = qsizetype(place.m11()) + qsizetype(place.m12()) * line;
    const qsizetype down = qsizetype(place.m21()) + qsizetype(place.m22()) * line;
    const QPointF origin = place.map(QPointF(part.x() + 0.5, part.y() + 0.5));
    QRgb *start = reinterpret_cast<QRgb *>(m_shown.bits()) + qsizetype(std::floor(origin.x()))
                  + qsizetype(std::floor(origin.y())) * line;
    const int bytesPerPixel = pixels == Pixels::Grey ? 1 : pixels == Pixels::Rgb4 ? 4 : 3;
    const qsizetype rowBytes = qsizetype(image.width()) * bytesPerPixel + 4; // a pixel is read as four bytes
    const int below = image.height() > 1 ? 1 : 0;
    const int right = image.width() > 1 ? bytesPerPixel : 0;
    // Only the source columns the shown part reads are filtered down.
    const int firstByte = m_column[size_t(part.left())] * bytesPerPixel;
    const int lastByte = std::min<qsizetype>(qsizetype(m_column[size_t(part.right())]) * bytesPerPixel + right
                                                 + bytesPerPixel,
                                             qsizetype(image.width()) * bytesPerPixel);
    // Byte offsets of the source pixels each shown column reads.
    m_offset.resize(size_t(part.width()));
    for (int x = 0; x < part.width(); ++x)
        m_offset[size_t(x)] = m_column[size_t(part.left() + x)] * bytesPerPixel;
    const int *weight = m_columnWeight.data() + part.left();
    RowKernel across = nullptr;
    switch (pixels) {
    case Pixels::Grey:
        across = Kernel<1, 0>();
        break;
    case Pixels::Rgb3:
        across = Kernel<3, 16>();
        break;
    case Pixels::Bgr3:
        across = Kernel<3, 0>();
        break;
    case Pixels::Rgb4:
        across = Kernel<4, 0>();
        break;
    case Pixels::None:
        return;
    }
    // Upright, each shown row is filtered down and across while its filtered row is in the cache,
    // straight into the picture. Turned, a block of rows is filtered at a time and each column of
    // the block written before the next: turned, a column is a run of neighbouring pixels.
    const bool upright = along == 1;
    constexpr int kBlock = 16;
    const int block = upright ? 1 : kBlock;
    m_filtered.resize(size_t(rowBytes) * size_t(block));
    if (!upright)
        m_across.resize(size_t(part.width()) * kBlock);
    for (int y0 = part.top(); y0 <= part.bottom(); y0 += block) {
        const int rows = std::min(block, part.bottom() + 1 - y0);
        QRgb *out = start + (y0 - part.top()) * down;
        for (int j = 0; j < rows; ++j) {
            const int y = m_row[size_t(y0 + j)];
            uchar *filtered = m_filtered.data() + j * rowBytes;
            FilterRows(image.constScanLine(y) + firstByte, image.constScanLine(y + below) + firstByte,
                       m_rowWeight[size_t(y0 + j)], filtered + firstByte, lastByte - firstByte);
            across(filtered, m_offset.data(), weight, part.width(), right,
                   upright ? out : m_across.data() + j * part.width());
        }
        if (upright)
            continue;
        for (int x = 0; x < part.width(); ++x) {
            const QRgb *in = m_across.data() + x;
            QRgb *o = out + x * along;
            for (int j = 0; j < rows; ++j, in += part.width(), o += down)
                *o = *in;
        }
    }
}

bool ShownPicture::Draw(QPainter *painter, const QTransform &view, const QRect &rect, const QImage &image)
{
    QTransform turn;
    if (image.isNull() || image.hasAlphaChannel() || rect.isEmpty() || !QuarterTurn(view, &turn))
        return false;
    // The picture's place on the device, which must fall on whole pixels.
    const QTransform toDevice = QTransform::fromTranslate(rect.x(), rect.y()) * view;
    const QRectF mapped = toDevice.mapRect(QRectF(QPointF(0, 0), QSizeF(rect.size())));
    const QRect target = mapped.toRect();
    if (QRectF(target) != mapped)
        return false;
    const bool smooth = painter->renderHints().testFlag(QPainter::SmoothPixmapTransform);
    const bool turned = !turn.isIdentity();
    const Pixels pixels = smooth ? PixelsOf(image) : Pixels::None;
    // Unscaled and unturned, or in a form the one pass does not read: the plain draw does as well.
    if (!turned && (pixels == Pixels::None || rect.size() == image.size()))
        return false;
    // Other forms turned: scaled by the raster engine, then turned, when that copy is no larger
    // than the picture.
    if (pixels == Pixels::None && qint64(rect.width()) * rect.height() > qint64(image.width()) * image.height())
        return false;
    const QRect visible = pixels == Pixels::None
                              ? target
                              : target & QRect(0, 0, painter->device()->width(), painter->device()->height());
    if (visible.isEmpty())
        return true;
    if (m_shown.isNull() || m_key != image.cacheKey() || m_target != target || m_visible != visible
        || m_turn != turn || m_smooth != smooth) {
        if (pixels != Pixels::None) {
            const QRect part = toDevice.inverted().mapRect(QRectF(visible)).toRect()
                               & QRect(QPoint(0, 0), rect.size());
            Scale(image, pixels, rect.size(), part, turn);
        } else {
            if (m_scaled.size() != rect.size())
                m_scaled = QImage(rect.size(), QImage::Format_RGB32);
            {
                QPainter scaler(&m_scaled);
                scaler.setCompositionMode(QPainter::CompositionMode_Source);
                scaler.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
                scaler.drawImage(m_scaled.rect(), image);
            }
            // Exact quarter turns are a plain reordering of the pixels.
            m_shown = m_scaled.transformed(turn);
        }
        m_key = image.cacheKey();
        m_target = target;
        m_visible = visible;
        m_turn = turn;
        m_smooth = smooth;
    }
    const QTransform saved = painter->transform();
    painter->resetTransform();
    painter->drawImage(visible.topLeft(), m_shown);
    painter->setTransform(saved);
    return true;
}
