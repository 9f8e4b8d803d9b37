#include "YuyvConverter.h"

#include <opencv2/imgproc.hpp>

namespace ov {

void YuyvConverter::toBgr(const uint8_t *yuyv, int yuyvStride, int width, int height, uint8_t *bgr, int bgrStride)
{
    const cv::Mat src(height, width, CV_8UC2, const_cast<uint8_t *>(yuyv), yuyvStride);
    cv::Mat dst(height, width, CV_8UC3, bgr, bgrStride);
    // OpenCV's YUYV path is BT.601 limited range in fixed point, vectorised.
    cv::cvtColor(src, dst, cv::COLOR_YUV2BGR_YUYV);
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
