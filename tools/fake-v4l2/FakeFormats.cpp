/*
 * Answers from fixed tables which pixel formats, sizes and frame rates a camera offers. The
 * enumeration calls look up the caller's index and return EINVAL past the end, which is how a V4L2
 * program learns that a list is complete. The nearest calls turn a free request into an entry of
 * the same tables. The tables are constant once built, so no lock is taken.
 */
#include "FakeFormats.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

namespace fakev4l2 {

const std::vector<uint32_t> &FakeFormats::pixelFormats()
{
    static const std::vector<uint32_t> formats = {V4L2_PIX_FMT_MJPEG, V4L2_PIX_FMT_YUYV};
    return formats;
}

const std::vector<FakeFormats::Size> &FakeFormats::sizes(uint32_t pixelformat)
{
    static const std::vector<Size> mjpeg = {{3264, 2448, {15, 10, 5}}, {2592, 1944, {15, 10, 5}},
                                            {1920, 1080, {30, 15, 10, 5}}, {1280, 720, {30, 15, 10, 5}},
                                            {640, 480, {30, 15, 10, 5}}};
    static const std::vector<Size> yuyv = {{1920, 1080, {30, 15, 5}}, {1280, 720, {30, 15, 10}},
                                           {800, 600, {20, 10, 5}}, {640, 480, {30, 15, 10, 5}},
                                           {320, 240, {30, 15}}};
    static const std::vector<Size> none;
    if (pixelformat == V4L2_PIX_FMT_MJPEG)
        return mjpeg;
    if (pixelformat == V4L2_PIX_FMT_YUYV)
        return yuyv;
    return none;
}

// The format must be an offered one, since an empty list has no front. The difference is the area
// covered by just one of the two frames: for MJPG at 1024x768, 1280x720 gives 921600 + 786432 - 2
// * 737280 = 233472 and 640x480 gives 479232, so 1280x720 wins. On a tie the earlier entry stays.
const FakeFormats::Size &FakeFormats::nearest(uint32_t pixelformat, uint32_t width, uint32_t height)
{
    const auto &list = sizes(pixelformat);
    const Size *best = &list.front();
    uint64_t bestD = std::numeric_limits<uint64_t>::max();
    for (const auto &s : list) {
        const uint64_t overlap = uint64_t(std::min(s.width, width)) * std::min(s.height, height);
        const uint64_t d = uint64_t(s.width) * s.height + uint64_t(width) * height - 2 * overlap;
        if (d < bestD) {
            bestD = d;
            best = &s;
        }
    }
    return *best;
}

uint32_t FakeFormats::nearestRate(const Size &size, double fps)
{
    uint32_t best = size.rates.front();
    // The strict comparison keeps the faster rate on a tie: 12.5 lies midway between 15 and 10 and
    // gives 15.
    for (uint32_t r : size.rates)
        if (std::fabs(r - fps) < std::fabs(best - fps))
            best = r;
    return best;
}

uint32_t FakeFormats::bytesPerLine(uint32_t pixelformat, uint32_t width)
{
    // Rows of a compressed frame have no fixed byte length, hence 0.
    return pixelformat == V4L2_PIX_FMT_YUYV ? width * 2 : 0;
}

uint32_t FakeFormats::imageSize(uint32_t pixelformat, uint32_t width, uint32_t height)
{
    // A compressed frame never needs more than the raw one.
    return width * height * 2;
}

int FakeFormats::enumFormat(v4l2_fmtdesc &d)
{
    if (d.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || d.index >= pixelFormats().size())
        return EINVAL;
    const uint32_t f = pixelFormats()[d.index];
    // Saved because the memset clears the caller's index too; the zeroing also leaves the
    // description terminated after strncpy.
    const uint32_t index = d.index;
    std::memset(&d, 0, sizeof d);
    d.index = index;
    d.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    d.pixelformat = f;
    d.flags = f == V4L2_PIX_FMT_MJPEG ? V4L2_FMT_FLAG_COMPRESSED : 0;
    std::strncpy(reinterpret_cast<char *>(d.description), f == V4L2_PIX_FMT_MJPEG ? "Motion-JPEG" : "YUYV 4:2:2",
                 sizeof d.description - 1);
    return 0;
}

int FakeFormats::enumSize(v4l2_frmsizeenum &e)
{
    const auto &list = sizes(e.pixel_format);
    if (e.index >= list.size())
        return EINVAL;
    e.type = V4L2_FRMSIZE_TYPE_DISCRETE;
    e.discrete.width = list[e.index].width;
    e.discrete.height = list[e.index].height;
    return 0;
}

int FakeFormats::enumInterval(v4l2_frmivalenum &e)
{
    for (const auto &s : sizes(e.pixel_format)) {
        if (s.width != e.width || s.height != e.height)
            continue;
        if (e.index >= s.rates.size())
            return EINVAL;
        e.type = V4L2_FRMIVAL_TYPE_DISCRETE;
        // An interval is the inverse of a rate, so 30 frames per second becomes 1/30 s and index 0
        // is the shortest.
        e.discrete = {1, s.rates[e.index]};
        return 0;
    }
    return EINVAL;
}

} // namespace fakev4l2
