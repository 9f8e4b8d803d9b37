#pragma once
// V4L2 format, size and control answers turned into the library's terms.
#include "CameraInfo.h"
#include "ControlSet.h"

#include <linux/videodev2.h>

#include <optional>
#include <vector>

namespace ov {

class V4l2Formats {
public:
    // 1 YUYV, 2 MJPEG, 0 for any other pixel format.
    static int outputType(uint32_t pixelformat);
    // The sizes one VIDIOC_ENUM_FRAMESIZES answer offers. A stepwise or
    // continuous range gives its largest and smallest size and the common
    // sizes in between that the steps allow.
    static std::vector<FrameSize> sizesOf(const v4l2_frmsizeenum &e, int fps);
    // Frames per second of a VIDIOC_ENUM_FRAMEINTERVALS answer (its fastest).
    static int fpsOf(const v4l2_frmivalenum &e);
    // A capture node has video capture and streaming in its device caps
    // (metadata nodes do not).
    static bool isCaptureNode(const v4l2_capability &cap);
    // A control as VIDIOC_QUERYCTRL answers it; none when disabled or not a number.
    static std::optional<ControlRange> rangeOf(const v4l2_queryctrl &q, bool hasAuto);
};

} // namespace ov
