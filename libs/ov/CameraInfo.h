#pragma once
// What a camera offers: names, type and its frame sizes per pixel format.
#include <string>
#include <vector>

namespace ov {

struct FrameSize {
    int width = 0;
    int height = 0;
    int fps = 0; // the fastest rate the camera offers at this size
    bool operator==(const FrameSize &) const = default;
};

struct CameraInfo {
    std::string key;          // stable identity while plugged in (node path, demo id)
    std::string friendlyName;
    std::string displayName;  // "usb#vid_VVVV&pid_PPPP#<bus>"
    int type = 2;             // 1 document camera, 2 or 3 secondary
    std::vector<FrameSize> yuyv;  // largest first
    std::vector<FrameSize> mjpeg; // largest first

    // 1 YUY2, 2 MJPG, 3 both.
    int subtype() const { return (yuyv.empty() ? 0 : 1) | (mjpeg.empty() ? 0 : 2); }
    // The output type actually used for a requested one: a type the camera
    // lacks falls back to the one it offers (MJPEG first for anything else).
    int resolvedType(int outputType) const
    {
        if (outputType == 1 && !yuyv.empty())
            return 1;
        if (outputType != 1 && !mjpeg.empty())
            return 2;
        return yuyv.empty() ? 2 : 1;
    }
    const std::vector<FrameSize> &sizes(int outputType) const
    {
        return resolvedType(outputType) == 1 ? yuyv : mjpeg;
    }
    // Index clamped into the list; -1 when the list is empty.
    int clampIndex(int outputType, int index) const
    {
        const int n = int(sizes(outputType).size());
        if (n == 0)
            return -1;
        return index < 0 ? 0 : (index >= n ? n - 1 : index);
    }
};

// Largest first: by area, then width, then rate; duplicates dropped.
void sortSizes(std::vector<FrameSize> &sizes);

} // namespace ov
