#pragma once
#include <cstdint>

// Planes of an 8-bit YUV 4:2:0 picture (chroma at half width and height, rounded up).
struct Yuv420Planes {
    const uint8_t* planes[3] = {};
    int strides[3] = {};
    int width = 0;
    int height = 0;
};

// A window-sized 32-bit BGRA drawing area, top row first.
struct BgraCanvas {
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// Converts BT.601 YUV 4:2:0, limited range (yuv420p) or full range (yuvj420p), as libswscale reads
// them by default, into a BGRA canvas of exactly half the picture's size (the window four cameras
// tiled on the picture's own screen size get) in one pass: each pixel is the mean of its 2 x 2 luma
// samples with the chroma sample that covers them, so no chroma is lost. Measured on 1080p
// (bench/vistrel_present): about half the cost of libswscale's scaler to that size, and below a
// halving followed by its converter. At the picture's own size libswscale's converter is cheaper.
class Yuv420ToBgra {
public:
    // False, with nothing written, for any other canvas size.
    static bool ConvertHalf(const Yuv420Planes& picture, bool fullRange, const BgraCanvas& canvas);
};
