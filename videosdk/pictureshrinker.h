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

// Halves a 4:2:0 picture (each output sample the mean of 2 x 2) as often as the result stays at least
// the target size in both directions, so the scaler after it never shrinks by more than half. A halving
// reads every sample once; a scaler shrinking by a large factor filters every source line instead.
// Buffers are kept for the next picture and grow only when the picture size changes.
class PictureShrinker {
public:
    // The picture itself when it is less than twice the target size in either direction.
    Yuv420Planes Reduce(const Yuv420Planes& source, int targetWidth, int targetHeight);

private:
    struct Level {
        std::vector<uint8_t> planes[3];
        int strides[3] = {};
    };
    std::vector<Level> levels_;
};
