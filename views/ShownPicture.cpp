#include "TurnedPicture.h"

#include <QPainter>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool IsUnit(qreal v)
{
    return v == 0 || v == 1 || v == -1;
}

// The linear part of view when it turns by 90, 180 or 270 degrees and does nothing else.
bool QuarterTurn(const QTransform &view, QTransform *turn)
{
    if (!view.isAffine() || !IsUnit(view.m11()) || !IsUnit(view.m12()) || !IsUnit(view.m21())
        || !IsUnit(view.m22()))
        return false;
    *turn = QTransform(view.m11(), view.m12(), view.m21(), view.m22(), 0, 0);
    // A turn keeps the handedness (a mirror does not); no turn is left to the plain draw.
    return turn->determinant() == 1 && !turn->isIdentity();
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

// One pass from the camera's 3-byte pixels (either order): each shown row is filtered down the source rows
// into one row, then across it, and written straight to its turned place. The
// raster engine needs a scaled copy (spread over its thread pool) and a separate turn.
void TurnedPicture::ScaleTurned(const QImage &image, QSize scaled, const QTransform &turn)
{
    const QRectF bounds = turn.mapRect(QRectF(QPointF(0, 0), QSizeF(scaled)));
    const QSize shownSize = bounds.size().toSize();
    if (m_shown.size() != shownSize || m_shown.format() != QImage::Format_RGB32)
        m_shown = QImage(shownSize, QImage::Format_RGB32);
    if (m_tapsFor != QSize(image.size()) || m_scaledFor != scaled) {
        FilterTaps(scaled.width(), image.width(), &m_column, &m_columnWeight);
        FilterTaps(scaled.height(), image.height(), &m_row, &m_rowWeight);
        m_tapsFor = image.size();
        m_scaledFor = scaled;
    }
    // Where scaled pixel (0, y) lands and how far one step along the row moves, in pixels.
    const QTransform place = turn * QTransform::fromTranslate(-bounds.x(), -bounds.y());
    const qsizetype line = m_shown.bytesPerLine() / 4;
    const qsizetype along = qsizetype(place.m11()) + qsizetype(place.m12()) * line;
    const qsizetype down = qsizetype(place.m21()) + qsizetype(place.m22()) * line;
    const QPointF origin = place.map(QPointF(0.5, 0.5));
    QRgb *start = reinterpret_cast<QRgb *>(m_shown.bits()) + qsizetype(std::floor(origin.x()))
                  + qsizetype(std::floor(origin.y())) * line;
    const int bytes = image.width() * 3;
    const qsizetype rowBytes = bytes + 4; // a pixel is read as four bytes
    // Red first (RGB888) or blue first (BGR888, the library's frames shown as they are): red
    // and blue trade places by a half-word turn, or none (no branch per pixel).
    const int swap = image.format() == QImage::Format_RGB888 ? 16 : 0;
    const int below = image.height() > 1 ? 1 : 0;
    const int right = image.width() > 1 ? 3 : 0;
    // Rows are filtered a block at a time and each column of the block written before the next:
    // turned, a column of the block is a run of neighbouring pixels of the shown picture.
    constexpr int kBlock = 16;
    m_filtered.resize(size_t(rowBytes) * kBlock);
    for (int y0 = 0; y0 < scaled.height(); y0 += kBlock) {
        const int rows = std::min(kBlock, scaled.height() - y0);
        for (int j = 0; j < rows; ++j) {
            const int y = m_row[size_t(y0 + j)];
            FilterRows(image.constScanLine(y), image.constScanLine(y + below), m_rowWeight[size_t(y0 + j)],
                       m_filtered.data() + j * rowBytes, bytes);
        }
        for (int x = 0; x < scaled.width(); ++x) {
            const uchar *row = m_filtered.data() + m_column[size_t(x)] * 3;
            const quint32 wr = quint32(m_columnWeight[size_t(x)]), wl = 256 - wr;
            QRgb *out = start + y0 * down + x * along;
            for (int j = 0; j < rows; ++j, row += rowBytes, out += down) {
                // Red and blue a half-word apart, green between: two products filter three channels.
                quint32 l, r;
                std::memcpy(&l, row, 4);
                std::memcpy(&r, row + right, 4);
                const quint32 rb = ((l & 0xff00ffu) * wl + (r & 0xff00ffu) * wr + 0x800080u) >> 8 & 0xff00ffu;
                const quint32 g = ((l & 0xff00u) * wl + (r & 0xff00u) * wr + 0x8000u) >> 8 & 0xff00u;
                *out = 0xff000000u | std::rotl(rb, swap) | g;
            }
        }
    }
}

bool TurnedPicture::Draw(QPainter *painter, const QTransform &view, const QRect &rect, const QImage &image)
{
    QTransform turn;
    if (image.isNull() || image.hasAlphaChannel() || rect.isEmpty() || !QuarterTurn(view, &turn)
        || qint64(rect.width()) * rect.height() > qint64(image.width()) * image.height())
        return false;
    const bool smooth = painter->renderHints().testFlag(QPainter::SmoothPixmapTransform);
    if (m_shown.isNull() || m_key != image.cacheKey() || m_rect.size() != rect.size() || m_turn != turn
        || m_smooth != smooth) {
        if (smooth && (image.format() == QImage::Format_RGB888 || image.format() == QImage::Format_BGR888)) {
            ScaleTurned(image, rect.size(), turn);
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
        m_turn = turn;
        m_smooth = smooth;
    }
    m_rect = rect;
    const QRectF target = view.mapRect(QRectF(rect));
    const QTransform saved = painter->transform();
    painter->resetTransform();
    painter->drawImage(QPoint(qRound(target.x()), qRound(target.y())), m_shown);
    painter->setTransform(saved);
    return true;
}
