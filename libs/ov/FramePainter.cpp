#include "FramePainter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

namespace ov {

namespace {
// An 8 x 8 block of bytes transposed in place: r[i] byte j (row i, column j) becomes row j, column i.
void transpose8(uint64_t r[8])
{
    constexpr uint64_t kBytes = 0x00FF00FF00FF00FFull, kPairs = 0x0000FFFF0000FFFFull, kQuads = 0x00000000FFFFFFFFull;
    for (int i = 0; i < 8; i += 2) {
        const uint64_t a = r[i], b = r[i + 1];
        r[i] = (a & kBytes) | ((b << 8) & ~kBytes);
        r[i + 1] = ((a >> 8) & kBytes) | (b & ~kBytes);
    }
    for (int i : {0, 1, 4, 5}) {
        const uint64_t a = r[i], b = r[i + 2];
        r[i] = (a & kPairs) | ((b << 16) & ~kPairs);
        r[i + 2] = ((a >> 16) & kPairs) | (b & ~kPairs);
    }
    for (int i = 0; i < 4; ++i) {
        const uint64_t a = r[i], b = r[i + 4];
        r[i] = (a & kQuads) | (b << 32);
        r[i + 4] = (a >> 32) | (b & ~kQuads);
    }
}
} // namespace

FramePainter::~FramePainter()
{
    sws_freeContext(m_sws);
}

void FramePainter::FrameFree::operator()(AVFrame *frame) const
{
    av_frame_free(&frame);
}

// Quarter turns go by 8 x 8 blocks transposed in registers, the edges they leave by pixel; half
// turns by rows read backwards.
void FramePainter::turnPlane(const uint8_t *src, int srcStride, int sw, int sh, uint8_t *dst, int dstStride, int turns)
{
    const int dw = turns % 2 ? sh : sw;
    const int dh = turns % 2 ? sw : sh;
    // Source columns and rows done in blocks (quarter turns only).
    const int bw = turns % 2 ? sw & ~7 : 0, bh = turns % 2 ? sh & ~7 : 0;
    for (int r0 = 0; r0 < bh; r0 += 8)
        for (int c0 = 0; c0 < bw; c0 += 8) {
            uint64_t r[8];
            for (int i = 0; i < 8; ++i)
                std::memcpy(&r[i], src + size_t(r0 + i) * srcStride + c0, 8);
            transpose8(r); // r[k]: source column c0 + k, top to bottom
            for (int k = 0; k < 8; ++k) {
                if (turns == 1) {
                    // dst(x, y) = src(sw - 1 - y, x)
                    std::memcpy(dst + size_t(sw - 1 - (c0 + k)) * dstStride + r0, &r[k], 8);
                } else {
                    // dst(x, y) = src(y, sh - 1 - x): the column read bottom to top
                    const uint64_t v = __builtin_bswap64(r[k]);
                    std::memcpy(dst + size_t(c0 + k) * dstStride + (sh - 8 - r0), &v, 8);
                }
            }
        }
    for (int y = 0; y < dh; ++y) {
        uint8_t *row = dst + size_t(y) * dstStride;
        if (turns == 2) {
            const uint8_t *from = src + size_t(sh - 1 - y) * srcStride + (sw - 1);
            for (int x = 0; x < dw; ++x)
                row[x] = from[-x];
            continue;
        }
        // Only the edges the blocks left: a row of the blocks has its last or first columns left.
        const int sx = turns == 1 ? sw - 1 - y : y;
        int x0 = 0, x1 = dw;
        if (sx < bw) {
            x0 = turns == 1 ? bh : 0;
            x1 = turns == 1 ? dw : sh - bh;
        }
        for (int x = x0; x < x1; ++x) {
            const int sy = turns == 1 ? x : sh - 1 - x;
            row[x] = src[size_t(sy) * srcStride + sx];
        }
    }
}

bool FramePainter::scale(const RecordFrame &f, int w, int h, uint8_t *const dst[4], const int dstStride[4])
{
    const uint8_t *src[4] = {f.data.data(), nullptr, nullptr, nullptr};
    int srcStride[4] = {f.stride, 0, 0, 0};
    AVPixelFormat format = AVPixelFormat(f.format);
    if (f.format == RecordFrame::kMjpeg) {
        if (!m_decoder)
            m_decoder = std::make_unique<MjpegDecoder>();
        MjpegDecoder::Planes p;
        if (!m_decoder->decodePlanes(f.data.data(), f.data.size(), f.width, f.height, m_planes, p))
            return false;
        // JPEG's planes are full-range.
        format = p.count == 1                     ? AV_PIX_FMT_GRAY8
                 : p.shiftX == 0 && p.shiftY == 0 ? AV_PIX_FMT_YUVJ444P
                 : p.shiftX == 1 && p.shiftY == 0 ? AV_PIX_FMT_YUVJ422P
                 : p.shiftX == 1 && p.shiftY == 1 ? AV_PIX_FMT_YUVJ420P
                 : p.shiftX == 0 && p.shiftY == 1 ? AV_PIX_FMT_YUVJ440P
                 : p.shiftX == 2 && p.shiftY == 0 ? AV_PIX_FMT_YUVJ411P
                                                  : AV_PIX_FMT_NONE;
        if (format == AV_PIX_FMT_NONE)
            return false;
        for (int i = 0; i < p.count; ++i) {
            src[i] = p.data[i];
            srcStride[i] = p.stride[i];
        }
    }
    m_sws = sws_getCachedContext(m_sws, f.width, f.height, format, w, h, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                                 nullptr, nullptr);
    if (!m_sws)
        return false;
    sws_scale(m_sws, src, srcStride, 0, f.height, dst, dstStride);
    return true;
}

bool FramePainter::paint(const RecordFrame &f, int w, int h, int turns, uint8_t *const dst[3], const int dstStride[3])
{
    if (turns == 0) {
        uint8_t *const out[4] = {dst[0], dst[1], dst[2], nullptr};
        const int outStride[4] = {dstStride[0], dstStride[1], dstStride[2], 0};
        return scale(f, w, h, out, outStride);
    }
    // Scaled unturned first: turning the scaled planes costs less than turning the camera's picture.
    const int uw = turns % 2 ? h : w;
    const int uh = turns % 2 ? w : h;
    AVFrame *u = m_unturned.get();
    if (!u || u->width != uw || u->height != uh) {
        m_unturned.reset(av_frame_alloc());
        u = m_unturned.get();
        if (!u)
            return false;
        u->format = AV_PIX_FMT_YUV420P;
        u->width = uw;
        u->height = uh;
        if (av_frame_get_buffer(u, 0) < 0) {
            m_unturned.reset();
            return false;
        }
    }
    if (!scale(f, uw, uh, u->data, u->linesize))
        return false;
    for (int plane = 0; plane < 3; ++plane) {
        const int shift = plane == 0 ? 0 : 1; // 4:2:0 chroma
        turnPlane(u->data[plane], u->linesize[plane], uw >> shift, uh >> shift, dst[plane], dstStride[plane], turns);
    }
    return true;
}

} // namespace ov
