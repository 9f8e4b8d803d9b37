#pragma once
// One picture handed to a recorder: rows top first, in an FFmpeg pixel format
// (grey, BGR, BGR with a padding byte, or a camera's YUYV), or a camera's MJPEG frame, and when
// it was taken.
#include <chrono>
#include <cstdint>
#include <vector>

namespace ov {

struct RecordFrame {
    int width = 0;
    int height = 0;
    // A camera's MJPEG frame as it came, data holding its bytes (decoded by the recording thread).
    static constexpr int kMjpeg = -2;
    int format = -1; // AVPixelFormat, or kMjpeg
    int stride = 0;
    std::vector<uint8_t> data; // stride * height, and one spare row for vector reads
    std::chrono::steady_clock::time_point at;
};

} // namespace ov
