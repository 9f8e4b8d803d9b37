#pragma once
#include <cstdint>
#include <vector>

// Planes of an 8-bit YUV 4:2:0 picture (chroma at half width and height, rounded up).
struct Yuv420Planes {
    const uint8_t* planes[3] = {};
    int strides[3] = {};
    int width = 0;
    int height = 0;
};

// Halves a 4:2:0 picture (each output sample the mean of 2 x 2) for a target of exactly half its size,
// which then needs only the colour conversion. Measured on 1080p (bench/vistrel_present): libswscale
// shrinking by two filters every source line and costs about twice the halving and the conversion;
// for other targets (a third, a quarter) it alone is as cheap or cheaper, so nothing is halved.
// Buffers are kept for the next picture and grow only when the picture size changes.
class PictureShrinker {
public:
    // The picture itself when no halving is due.
    Yuv420Planes Reduce(const Yuv420Planes& source, int targetWidth, int targetHeight);

private:
    std::vector<uint8_t> planes_[3];
};
