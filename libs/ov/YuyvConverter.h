#pragma once
// YUYV 4:2:2 (BT.601, limited range) to and from packed BGR.
#include <cstdint>

namespace ov {

class YuyvConverter {
public:
    // width must be even. Strides in bytes.
    static void toBgr(const uint8_t *yuyv, int yuyvStride, int width, int height, uint8_t *bgr, int bgrStride);
    // Each pixel pair shares the mean of its two chroma values.
    static void fromBgr(const uint8_t *bgr, int bgrStride, int width, int height, uint8_t *yuyv, int yuyvStride);
};

} // namespace ov
