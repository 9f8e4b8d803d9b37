/*
 * Puts a camera's frame sizes into the order that size indexes refer to.
 */
#include "CameraInfo.h"

#include <algorithm>

namespace ov {

void sortSizes(std::vector<FrameSize> &sizes)
{
    std::erase_if(sizes, [](const FrameSize &s) { return s.width <= 0 || s.height <= 0; });
    std::sort(sizes.begin(), sizes.end(), [](const FrameSize &a, const FrameSize &b) {
        // Widened before multiplying, since large sides could overflow an int.
        const long long aa = 1LL * a.width * a.height, ba = 1LL * b.width * b.height;
        if (aa != ba)
            return aa > ba;
        if (a.width != b.width)
            return a.width > b.width;
        return a.fps > b.fps;
    });
    // Equal sizes keep the fastest rate, which sorted first.
    sizes.erase(std::unique(sizes.begin(), sizes.end(),
                            [](const FrameSize &a, const FrameSize &b) {
                                // The rate is left out on purpose: of 1280x720 at 60 and at 30,
                                // the 60 entry comes first and stays.
                                return a.width == b.width && a.height == b.height;
                            }),
                sizes.end());
}

} // namespace ov
