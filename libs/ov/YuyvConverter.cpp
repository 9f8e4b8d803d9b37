#include "YuyvConverter.h"

#include <opencv2/core.hpp>

namespace ov {

namespace {

// BT.601 limited range, 16-bit fixed point. Values outside 16..235 / 16..240
// are converted as they are (cameras do send them), then clipped.
constexpr int kY = 76309, kRv = 104597, kGu = 25675, kGv = 53279, kBu = 132201;

inline uint8_t clip(int v)
{
    return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

void convertRows(const uint8_t *yuyv, int yuyvStride, int width, int y0, int y1, uint8_t *bgr, int bgrStride)
{
    for (int y = y0; y < y1; ++y) {
        const uint8_t *s = yuyv + size_t(y) * yuyvStride;
        uint8_t *d = bgr + size_t(y) * bgrStride;
        for (int x = 0; x + 1 < width; x += 2, s += 4, d += 6) {
            const int u = s[1] - 128, v = s[3] - 128;
            const int r = kRv * v + 32768, g = -kGu * u - kGv * v + 32768, b = kBu * u + 32768;
            const int l0 = kY * (s[0] - 16), l1 = kY * (s[2] - 16);
            d[0] = clip((l0 + b) >> 16);
            d[1] = clip((l0 + g) >> 16);
            d[2] = clip((l0 + r) >> 16);
            d[3] = clip((l1 + b) >> 16);
            d[4] = clip((l1 + g) >> 16);
            d[5] = clip((l1 + r) >> 16);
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
            const int y0 = ((66 * r0 + 129 * g0 + 25 * b0 + 128) >> 8) + 16;
            const int y1 = ((66 * r1 + 129 * g1 + 25 * b1 + 128) >> 8) + 16;
            const int r = r0 + r1, g = g0 + g1, b = b0 + b1;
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
