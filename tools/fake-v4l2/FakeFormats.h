#pragma once
// What the scripted camera offers, as a UVC document camera lists it: MJPG
// first, then YUYV, each with its own discrete sizes and frame intervals.
#include <linux/videodev2.h>

#include <cstdint>
#include <vector>

namespace fakev4l2 {

class FakeFormats {
public:
    struct Size {
        uint32_t width, height;
        std::vector<uint32_t> rates; // frames per second, fastest first
    };

    static const std::vector<uint32_t> &pixelFormats();
    // Empty for a pixel format the camera lacks.
    static const std::vector<Size> &sizes(uint32_t pixelformat);
    // The frame the kernel driver picks for an asked size: the least area
    // difference among the format's sizes.
    static const Size &nearest(uint32_t pixelformat, uint32_t width, uint32_t height);
    // The offered rate nearest to an asked one.
    static uint32_t nearestRate(const Size &size, double fps);
    static uint32_t bytesPerLine(uint32_t pixelformat, uint32_t width);
    static uint32_t imageSize(uint32_t pixelformat, uint32_t width, uint32_t height);

    // The ioctl answers; 0 or an errno.
    static int enumFormat(v4l2_fmtdesc &d);
    static int enumSize(v4l2_frmsizeenum &e);
    static int enumInterval(v4l2_frmivalenum &e);
};

} // namespace fakev4l2
