#pragma once
// One picture handed to a recorder: rows top first, in an FFmpeg pixel format
// (grey, BGR, BGR with a padding byte, or a camera's YUYV), or a camera's MJPEG frame, and when
// it was taken; and the picture painted from it ahead of its tick.
#include <chrono>
#include <cstddef>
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

    // Painted ahead for the file by a recorder's painting thread: yuv420p, pictureWidth x
    // pictureHeight turned by pictureTurns, the planes one after another.
    enum class Paint { None, Claimed, Done, Failed };
    Paint paint = Paint::None; // guarded by the queue that holds the frame
    std::vector<uint8_t> picture;
    int pictureWidth = 0;
    int pictureHeight = 0;
    int pictureTurns = 0;
    size_t counted = 0; // the bytes its queue counted for it
};

} // namespace ov
