#pragma once
// One picture handed to a recorder: rows top first, in an FFmpeg pixel format
// (grey, BGR or BGR with a padding byte), and when it was taken.
#include <chrono>
#include <cstdint>
#include <vector>

namespace ov {

struct RecordFrame {
    int width = 0;
    int height = 0;
    int format = -1; // AVPixelFormat
    int stride = 0;
    std::vector<uint8_t> data; // stride * height, and one spare row for vector reads
    std::chrono::steady_clock::time_point at;
};

} // namespace ov
