#pragma once
// One frame as a camera hands it over, before conversion to BGR.
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace ov {

struct RawFrame {
    int format = 0; // 1 YUYV, 2 MJPEG
    int width = 0;
    int height = 0;
    int stride = 0; // YUYV row bytes
    const uint8_t *data = nullptr;
    size_t bytes = 0;
    int slot = -1;  // the stream's buffer, handed back when done
    std::chrono::steady_clock::time_point at; // when the camera took it (the epoch: not known)
};

} // namespace ov
