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

// Halves a 4:2:0 picture (each output sample the mean of 2 x 2) when the target is between a quarter
// (excluded) and a half of it in both directions. Measured on 1080p: libswscale shrinking by two to
// four filters every source line and costs about twice a halving followed by its conversion at most
// halving the rest; from four on it reads only some of the source lines and is cheaper alone.
// Buffers are kept for the next picture and grow only when the picture size changes.
class PictureShrinker {
public:
    // The picture itself when no halving is due.
    Yuv420Planes Reduce(const Yuv420Planes& source, int targetWidth, int targetHeight);

private:
    std::vector<uint8_t> planes_[3];
};
