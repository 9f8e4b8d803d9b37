/*
 * Converts driver answers into frame sizes, rates and control ranges. The functions keep no state
 * and make no driver calls, so each result depends only on the arguments.
 */
#include "V4l2Formats.h"

#include <cmath>

namespace ov {

int V4l2Formats::outputType(uint32_t pixelformat)
{
    if (pixelformat == V4L2_PIX_FMT_YUYV)
        return 1;
    if (pixelformat == V4L2_PIX_FMT_MJPEG || pixelformat == V4L2_PIX_FMT_JPEG)
        return 2;
    return 0;
}

std::vector<FrameSize> V4l2Formats::sizesOf(const v4l2_frmsizeenum &e, int fps)
{
    std::vector<FrameSize> out;
    if (e.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
        out.push_back({int(e.discrete.width), int(e.discrete.height), fps});
        return out;
    }
    const auto &s = e.stepwise;
    // A step of 0 would divide by zero in fits(), so it counts as 1.
    const uint32_t sw = e.type == V4L2_FRMSIZE_TYPE_CONTINUOUS || s.step_width == 0 ? 1 : s.step_width;
    const uint32_t sh = e.type == V4L2_FRMSIZE_TYPE_CONTINUOUS || s.step_height == 0 ? 1 : s.step_height;
    // Steps count from the minimum: from 320x240 in steps of 16, 640x480 fits, but 800x600 does
    // not, as 360 is no multiple of 16.
    auto fits = [&](uint32_t w, uint32_t h) {
        return w >= s.min_width && w <= s.max_width && h >= s.min_height && h <= s.max_height &&
               (w - s.min_width) % sw == 0 && (h - s.min_height) % sh == 0;
    };
    // Largest and smallest go in unchecked; a largest of 1920x1080 can come up again among the
    // common sizes.
    out.push_back({int(s.max_width), int(s.max_height), fps});
    static const uint32_t common[][2] = {{3840, 2160}, {2592, 1944}, {1920, 1080}, {1280, 720}, {1024, 768},
                                         {800, 600},   {640, 480},   {320, 240}};
    for (const auto &c : common)
        if (fits(c[0], c[1]))
            out.push_back({int(c[0]), int(c[1]), fps});
    out.push_back({int(s.min_width), int(s.min_height), fps});
    sortSizes(out);
    return out;
}

int V4l2Formats::fpsOf(const v4l2_frmivalenum &e)
{
    // The shortest interval is the highest rate: 1/30 s gives 30, and 1001/30000 s gives 29.97,
    // rounded to 30.
    const v4l2_fract f = e.type == V4L2_FRMIVAL_TYPE_DISCRETE ? e.discrete : e.stepwise.min;
    if (f.numerator == 0)
        return 0;
    return int(std::lround(double(f.denominator) / f.numerator));
}

bool V4l2Formats::isCaptureNode(const v4l2_capability &cap)
{
    // capabilities describes the whole device; device_caps, when present, just this node.
    const uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    return (caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING);
}

std::optional<ControlRange> V4l2Formats::rangeOf(const v4l2_queryctrl &q, bool hasAuto)
{
    if (q.flags & V4L2_CTRL_FLAG_DISABLED)
        return std::nullopt;
    if (q.type != V4L2_CTRL_TYPE_INTEGER && q.type != V4L2_CTRL_TYPE_BOOLEAN && q.type != V4L2_CTRL_TYPE_MENU)
        return std::nullopt;
    if (q.minimum > q.maximum)
        return std::nullopt;
    return ControlRange{q.minimum, q.maximum, q.step > 0 ? q.step : 1, q.default_value, hasAuto};
}

} // namespace ov
