// Document corners, deskew and picture comparison.
#include "ImageOps.h"
#include "PageFinder.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

using namespace ov;

extern "C" {

// Works in two modes. With points, it only reports the corners as x, y pairs and leaves out
// untouched; if no page is found it fills in the picture's own corners but still returns -1.
// Without points, it straightens the page through runOp, and a missing page is an error.
int ovDeskewImage(CamImage handle, int flags, int points[8], CamImage *out)
{
    auto img = imageFor(handle);
    if (!img)
        return -1;
    std::array<cv::Point2f, 4> corners;
    bool found;
    int w, h;
    {
        // The lock ends with this block, before runOp is called on the same image. That gap is why
        // w and h are kept and compared again inside the operation.
        std::shared_lock lock(img->mutex);
        w = img->width();
        h = img->height();
        found = PageFinder::find(img->mat(), corners);
    }
    if (points) {
        if (!found)
            corners = {cv::Point2f(0, 0), cv::Point2f(float(w - 1), 0), cv::Point2f(float(w - 1), float(h - 1)),
                       cv::Point2f(0, float(h - 1))};
        for (int i = 0; i < 4; ++i) {
            points[2 * i] = int(std::lround(corners[i].x));
            points[2 * i + 1] = int(std::lround(corners[i].y));
        }
        return found ? 0 : -1;
    }
    if (!found)
        return -1;
    return runOp(handle, out, [&](const Image &src, Image &dst) {
        if (src.width() != w || src.height() != h)
            return false; // changed by another call since the corners were found
        return dst.assign(PageFinder::straighten(src.mat(), corners));
    });
}

// Returns the share of differing blocks as a percentage from 0 to 100, or -1 when size or channel
// count differ. Two 640x480 pictures give 160x120 = 19200 blocks; 1920 changed ones return 10. Up
// to three leftover columns or rows are ignored.
int ovCompareImage(CamImage a, CamImage b)
{
    auto ia = imageFor(a);
    auto ib = imageFor(b);
    if (!ia || !ib)
        return -1;
    // Grey 4x4 block means, and the geometry they were taken from.
    struct Blocks {
        int w, h, c;
        cv::Mat means;
    };
    auto blocks = [](const Image &img) {
        // Held through the resize, since a grey picture is read in place and not copied first.
        std::shared_lock lock(img.mutex);
        Blocks r{img.width(), img.height(), img.channels(), {}};
        cv::Mat grey;
        if (img.channels() == 3)
            cv::cvtColor(img.mat(), grey, cv::COLOR_BGR2GRAY);
        else
            grey = img.mat();
        // INTER_AREA by an integer factor is the plain block mean.
        const int bw = std::max(1, grey.cols / 4), bh = std::max(1, grey.rows / 4);
        cv::resize(grey(cv::Rect(0, 0, std::min(grey.cols, bw * 4), std::min(grey.rows, bh * 4))), r.means,
                   cv::Size(bw, bh), 0, 0, cv::INTER_AREA);
        return r;
    };
    const Blocks ba = blocks(*ia);
    const Blocks bb = ia == ib ? ba : blocks(*ib);
    if (ba.w != bb.w || ba.h != bb.h || ba.c != bb.c)
        return -1;
    cv::Mat diff;
    cv::absdiff(ba.means, bb.means, diff);
    const int changed = cv::countNonZero(diff > 16);
    return int(std::lround(100.0 * changed / double(diff.total())));
}

} // extern "C"
