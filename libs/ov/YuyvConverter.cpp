/*
 * Converts pictures between packed YUYV, where two neighbouring pixels share one U and one V, and
 * 8-bit BGR. Towards BGR, toBgr divides a large picture into row ranges, convertRows walks one
 * range, and convertRowSimd takes the front of each row before a scalar loop ends it with the same
 * arithmetic. fromBgr is a plain loop on the calling thread. No state is kept between calls.
 */
#include "YuyvConverter.h"

#include <opencv2/core.hpp>
#include <opencv2/core/hal/intrin.hpp>

namespace ov {

namespace {

// BT.601 limited range in 13-bit fixed point (so the products fit the 16-bit
// multiply-add of SSE2). Values outside 16..235 / 16..240 are converted as
// they are (cameras do send them), then clipped.
constexpr int kShift = 13, kRound = 1 << (kShift - 1);
// Each factor has to fit a signed 16-bit lane: one more bit of shift would make kBu 33050, past
// 32767. Example: Y 235 with neutral chroma gives (9539 * 219 + 4096) >> 13 = 255.
constexpr int kY = 9539, kRv = 13075, kGu = 3209, kGv = 6660, kBu = 16525;

inline uint8_t clip(int v)
{
    return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Sixteen pixel pairs (64 bytes in, 96 out) per step.
int convertRowSimd(const uint8_t *s, uint8_t *d, int width)
{
    // Counts the pixels done, a multiple of 32; it stays 0 without 128-bit SIMD or for a narrower
    // row, and the caller converts the rest.
    int x = 0;
#if CV_SIMD128
    const cv::v_int16x8 y16 = cv::v_setall_s16(16), c128 = cv::v_setall_s16(128), ky = cv::v_setall_s16(kY);
    const cv::v_int16x8 coefR(0, kRv, 0, kRv, 0, kRv, 0, kRv);
    const cv::v_int16x8 coefG(-kGu, -kGv, -kGu, -kGv, -kGu, -kGv, -kGu, -kGv);
    const cv::v_int16x8 coefB(kBu, 0, kBu, 0, kBu, 0, kBu, 0);
    const cv::v_int32x4 round = cv::v_setall_s32(kRound);
    for (; x + 32 <= width; x += 32, s += 64, d += 96) {
        cv::v_uint8x16 y0, u, y1, v;
        cv::v_load_deinterleave(s, y0, u, y1, v);
        cv::v_uint8x16 outB[2], outG[2], outR[2]; // even and odd pixels
        cv::v_uint16x8 uw[2], vw[2];
        cv::v_expand(u, uw[0], uw[1]);
        cv::v_expand(v, vw[0], vw[1]);
        cv::v_int32x4 cr[4], cg[4], cb[4]; // chroma terms of pairs 0..15
        for (int h = 0; h < 2; ++h) {
            const cv::v_int16x8 us = cv::v_reinterpret_as_s16(uw[h]) - c128, vs = cv::v_reinterpret_as_s16(vw[h]) - c128;
            cv::v_int16x8 uv0, uv1;
            // Puts each U beside its V, so one multiply-add yields a pair's chroma term in 32
            // bits. The rounding added here serves both pixels of the pair.
            cv::v_zip(us, vs, uv0, uv1);
            cr[2 * h] = cv::v_dotprod(uv0, coefR) + round;
            cr[2 * h + 1] = cv::v_dotprod(uv1, coefR) + round;
            cg[2 * h] = cv::v_dotprod(uv0, coefG) + round;
            cg[2 * h + 1] = cv::v_dotprod(uv1, coefG) + round;
            cb[2 * h] = cv::v_dotprod(uv0, coefB) + round;
            cb[2 * h + 1] = cv::v_dotprod(uv1, coefB) + round;
        }
        for (int odd = 0; odd < 2; ++odd) {
            cv::v_uint16x8 yw[2];
            cv::v_expand(odd ? y1 : y0, yw[0], yw[1]);
            cv::v_int32x4 l[4];
            cv::v_mul_expand(cv::v_reinterpret_as_s16(yw[0]) - y16, ky, l[0], l[1]);
            cv::v_mul_expand(cv::v_reinterpret_as_s16(yw[1]) - y16, ky, l[2], l[3]);
            auto channel = [&](const cv::v_int32x4 *c) {
                // Both packs saturate, the second to 0..255, which matches clip() in the scalar
                // loop.
                const cv::v_int16x8 lo = cv::v_pack((l[0] + c[0]) >> kShift, (l[1] + c[1]) >> kShift);
                const cv::v_int16x8 hi = cv::v_pack((l[2] + c[2]) >> kShift, (l[3] + c[3]) >> kShift);
                return cv::v_pack_u(lo, hi);
            };
            outB[odd] = channel(cb);
            outG[odd] = channel(cg);
            outR[odd] = channel(cr);
        }
        cv::v_uint8x16 b0, b1, g0, g1, r0, r1;
        // Even and odd pixels were computed apart; zipping puts them back in row order before the
        // store.
        cv::v_zip(outB[0], outB[1], b0, b1);
        cv::v_zip(outG[0], outG[1], g0, g1);
        cv::v_zip(outR[0], outR[1], r0, r1);
        cv::v_store_interleave(d, b0, g0, r0);
        cv::v_store_interleave(d + 48, b1, g1, r1);
    }
#endif
    return x;
}

void convertRows(const uint8_t *yuyv, int yuyvStride, int width, int y0, int y1, uint8_t *bgr, int bgrStride)
{
    for (int y = y0; y < y1; ++y) {
        const uint8_t *s = yuyv + size_t(y) * yuyvStride;
        uint8_t *d = bgr + size_t(y) * bgrStride;
        const int done = convertRowSimd(s, d, width);
        s += done * 2;
        d += done * 3;
        // At width 70 the SIMD loop does 64 pixels and this one 6. An odd width would leave the
        // last pixel unwritten.
        for (int x = done; x + 1 < width; x += 2, s += 4, d += 6) {
            const int u = s[1] - 128, v = s[3] - 128;
            const int r = kRv * v + kRound, g = -kGu * u - kGv * v + kRound, b = kBu * u + kRound;
            const int l0 = kY * (s[0] - 16), l1 = kY * (s[2] - 16);
            d[0] = clip((l0 + b) >> kShift);
            d[1] = clip((l0 + g) >> kShift);
            d[2] = clip((l0 + r) >> kShift);
            d[3] = clip((l1 + b) >> kShift);
            d[4] = clip((l1 + g) >> kShift);
            d[5] = clip((l1 + r) >> kShift);
        }
    }
}

} // namespace

void YuyvConverter::toBgr(const uint8_t *yuyv, int yuyvStride, int width, int height, uint8_t *bgr, int bgrStride)
{
    // Stripes of rows on OpenCV's worker pool; small frames stay on this thread.
    if (int64_t(width) * height < 640 * 480) {
        convertRows(yuyv, yuyvStride, width, 0, height, bgr, bgrStride);
        return;
    }
    // The captured references stay valid because parallel_for_ returns only once the whole range
    // is done. Stripes write separate rows, so they need no lock; 8 is a hint for their number.
    cv::parallel_for_(cv::Range(0, height), [&](const cv::Range &r) {
        convertRows(yuyv, yuyvStride, width, r.start, r.end, bgr, bgrStride);
    }, 8);
}

void YuyvConverter::fromBgr(const uint8_t *bgr, int bgrStride, int width, int height, uint8_t *yuyv, int yuyvStride)
{
    for (int y = 0; y < height; ++y) {
        const uint8_t *s = bgr + size_t(y) * bgrStride;
        uint8_t *d = yuyv + size_t(y) * yuyvStride;
        for (int x = 0; x + 1 < width; x += 2, s += 6, d += 4) {
            const int b0 = s[0], g0 = s[1], r0 = s[2], b1 = s[3], g1 = s[4], r1 = s[5];
            // Needs no clipping: the weights sum to 220, so white gives ((220 * 255 + 128) >> 8) +
            // 16 = 235 and black 16.
            const int y0 = ((66 * r0 + 129 * g0 + 25 * b0 + 128) >> 8) + 16;
            const int y1 = ((66 * r1 + 129 * g1 + 25 * b1 + 128) >> 8) + 16;
            const int r = r0 + r1, g = g0 + g1, b = b0 + b1;
            // The inputs are sums of two pixels, so shifting by 9 instead of 8 also takes their
            // mean. The weights cancel for grey, giving 128; a pure blue pair gives ((112 * 510 +
            // 256) >> 9) + 128 = 240.
            const int u = ((-38 * r - 74 * g + 112 * b + 256) >> 9) + 128;
            const int v = ((112 * r - 94 * g - 18 * b + 256) >> 9) + 128;
            d[0] = uint8_t(y0);
            d[1] = uint8_t(u);
            d[2] = uint8_t(y1);
            d[3] = uint8_t(v);
        }
    }
}

} // namespace ov
