// Pixel operations. OpenCV kernels where they exist, plain loops where simpler.
#include "ImageOps.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ov {

bool toGrey(const Image &src, Image &dst)
{
    if (!dst.allocate(src.width(), src.height(), 1))
        return false;
    // A Mat header over dst's own pixels. OpenCV writes into it because size and type already
    // match; with a mismatch it would allocate a new buffer and dst would never see the result.
    // The same pattern recurs in the operations below.
    cv::Mat d = dst.mat();
    if (src.channels() == 1)
        src.mat().copyTo(d);
    else
        cv::cvtColor(src.mat(), d, cv::COLOR_BGR2GRAY);
    return true;
}

// When the channel count already matches, the result shares src's pixels, so it is valid only as
// long as they are, and writing to it would change src. Otherwise it is a converted copy. Handles
// grey and BGR only.
cv::Mat withChannels(const cv::Mat &src, int channels)
{
    if (src.channels() == channels)
        return src;
    cv::Mat m;
    cv::cvtColor(src, m, channels == 1 ? cv::COLOR_BGR2GRAY : cv::COLOR_GRAY2BGR);
    return m;
}

namespace {

// Result of a Mat-producing operation into dst.
template <class F>
bool viaMat(const Image &src, Image &dst, F &&f)
{
    // For kernels that are left to allocate their own output. dst is filled only at the end
    // through assign, whose success is the operation's result.
    cv::Mat result;
    f(src.mat(), result);
    return dst.assign(result);
}

// Checks only that a size is given; the position may lie outside the picture, because clipped
// deals with that later.
bool validRect(const int rect[4])
{
    return rect && rect[2] > 0 && rect[3] > 0;
}

// rect clipped to a w x h image; empty when nothing is left.
cv::Rect clipped(const int rect[4], int w, int h)
{
    // Computed in 64 bits, since x plus width can overflow an int. Example: {-10, 5, 30, 20} on a
    // 100x20 picture gives x 0 to 20 and y 5 to 20, hence a 20x15 rectangle at (0, 5).
    const int64_t x0 = std::max<int64_t>(rect[0], 0);
    const int64_t y0 = std::max<int64_t>(rect[1], 0);
    const int64_t x1 = std::min<int64_t>(int64_t(rect[0]) + rect[2], w);
    const int64_t y1 = std::min<int64_t>(int64_t(rect[1]) + rect[3], h);
    if (x1 <= x0 || y1 <= y0)
        return {};
    return cv::Rect(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
}

} // namespace
} // namespace ov

using namespace ov;

extern "C" {

int ovCropImage(CamImage img, const int rect[4], CamImage *out)
{
    if (!validRect(rect))
        return -1;
    return runOp(img, out, [&](const Image &src, Image &dst) {
        // Clipped inside the operation, where the current size is known. A rectangle partly
        // outside yields the smaller visible part; one wholly outside fails.
        const cv::Rect r = clipped(rect, src.width(), src.height());
        return !r.empty() && dst.assign(src.mat()(r));
    });
}

// Positive angles turn counterclockwise. Multiples of 90 degrees are done by moving pixels,
// without interpolation or border; other angles go through an affine warp onto a larger canvas.
int ovRotateImage(CamImage img, float degrees, int interpolation, CamImage *out, int flags)
{
    if (!std::isfinite(degrees))
        return -1;
    // Brings the angle into one positive turn: -90 becomes 270, so quarter is 3 and the picture
    // turns 90 degrees clockwise.
    double turns = std::fmod(double(degrees), 360.0);
    if (turns < 0)
        turns += 360.0;
    const double quarter = turns / 90.0;
    const bool exact = std::abs(quarter - std::round(quarter)) < 1e-9;
    if (exact) {
        // A tiny negative angle lands just under 360 and rounds to 4 quarters; the remainder maps
        // that to 0, no turn at all.
        const int q = int(std::lround(quarter)) % 4;
        // Nothing to turn: with out the result is a plain clone, without it only the handle is
        // checked.
        if (q == 0)
            return out ? (((*out = ovCloneImage(img)) != 0) ? 0 : -1) : (imageFor(img) ? 0 : -1);
        const int code = q == 1 ? cv::ROTATE_90_COUNTERCLOCKWISE
                                : q == 2 ? cv::ROTATE_180 : cv::ROTATE_90_CLOCKWISE;
        return runOp(img, out, [&](const Image &src, Image &dst) {
            const bool swap = q != 2;
            if (!dst.allocate(swap ? src.height() : src.width(), swap ? src.width() : src.height(),
                              src.channels()))
                return false;
            cv::Mat d = dst.mat();
            cv::rotate(src.mat(), d, code);
            return true;
        });
    }
    return runOp(img, out, [&](const Image &src, Image &dst) {
        const double rad = degrees * CV_PI / 180.0;
        const double c = std::abs(std::cos(rad)), s = std::abs(std::sin(rad));
        const int w = src.width(), h = src.height();
        // Bounding box of the turned picture. 200x100 at 30 degrees needs 223.2 x 186.6, so
        // 224x187. The small subtraction keeps rounding noise just above a whole number from
        // adding a pixel.
        const int nw = int(std::ceil(w * c + h * s - 1e-6));
        const int nh = int(std::ceil(w * s + h * c - 1e-6));
        if (!dst.allocate(std::max(nw, 1), std::max(nh, 1), src.channels()))
            return false;
        // The matrix turns around the centre of the old picture, and the two additions move that
        // centre to the middle of the new canvas: 12 to the right and 43.5 down when 200x100
        // becomes 224x187. Without them the corners would be cut off. Uncovered areas are filled
        // with white.
        cv::Mat m = cv::getRotationMatrix2D(cv::Point2f((w - 1) / 2.0f, (h - 1) / 2.0f), degrees, 1.0);
        m.at<double>(0, 2) += (dst.width() - w) / 2.0;
        m.at<double>(1, 2) += (dst.height() - h) / 2.0;
        cv::Mat d = dst.mat();
        cv::warpAffine(src.mat(), d, m, d.size(), interpolation ? cv::INTER_LINEAR : cv::INTER_NEAREST,
                       cv::BORDER_CONSTANT, cv::Scalar::all(255));
        return true;
    });
}

int ovResizeImage(CamImage img, int width, int height, CamImage *out)
{
    // Rejects bad sizes early with one channel assumed; the real channel count is known only
    // inside the operation, where allocate can still refuse.
    if (!Image::validGeometry(width, height, 1))
        return -1;
    return runOp(img, out, [&](const Image &src, Image &dst) {
        if (!dst.allocate(width, height, src.channels()))
            return false;
        cv::Mat d = dst.mat();
        // Area averaging is used only when both sides shrink, as it avoids aliasing there. If
        // either side grows or stays the same, linear interpolation is used for both.
        const bool shrink = width < src.width() && height < src.height();
        cv::resize(src.mat(), d, d.size(), 0, 0, shrink ? cv::INTER_AREA : cv::INTER_LINEAR);
        return true;
    });
}

// Mode 0 turns the picture upside down, 1 mirrors it left to right and -1 does both. Only mode 0
// has the in-place path.
int ovFlipImage(CamImage img, int mode, CamImage *out)
{
    if (mode < -1 || mode > 1)
        return -1;
    if (mode == 0) {
        // Rows exchanged where they are: the recording path flips every frame twice.
        return runInPlaceOp(img, out, [](Image &im) {
            const size_t n = size_t(im.stride());
            std::unique_ptr<uint8_t[]> tmp(new (std::nothrow) uint8_t[n]);
            if (!tmp)
                return false;
            // The indexes close in from both ends, so the middle row of an odd height stays where
            // it is. Whole strides are exchanged, padding included.
            for (int a = 0, b = im.height() - 1; a < b; ++a, --b) {
                std::memcpy(tmp.get(), im.row(a), n);
                std::memcpy(im.row(a), im.row(b), n);
                std::memcpy(im.row(b), tmp.get(), n);
            }
            return true;
        });
    }
    return runOp(img, out, [&](const Image &src, Image &dst) {
        if (!dst.allocate(src.width(), src.height(), src.channels()))
            return false;
        cv::Mat d = dst.mat();
        cv::flip(src.mat(), d, mode);
        return true;
    });
}

int ovCvtImageColor(CamImage img, int code, CamImage *out)
{
    if (code != 6)
        return -1;
    return runOp(img, out, [](const Image &src, Image &dst) { return toGrey(src, dst); });
}

// With out, the negative is written to a new picture. Without it, the pixels are inverted where
// they are, which bitwise_not permits because each output byte depends only on the same input
// byte.
int ovReverseImage(CamImage img, CamImage *out)
{
    if (out) {
        return runOp(img, out, [](const Image &src, Image &dst) {
            if (!dst.allocate(src.width(), src.height(), src.channels()))
                return false;
            cv::Mat d = dst.mat();
            cv::bitwise_not(src.mat(), d);
            return true;
        });
    }
    return runInPlaceOp(img, nullptr, [](Image &im) {
        cv::Mat m = im.mat();
        cv::bitwise_not(m, m);
        return true;
    });
}

// Pixels strictly above value become 255 and the others 0: with 128, a pixel of 128 turns black.
// The result has one channel; colour input is converted to grey first.
int ovThresholdImage(CamImage img, int value, CamImage *out)
{
    auto apply = [value](const cv::Mat &src, cv::Mat &dst) {
        cv::threshold(src, dst, double(value), 255.0, cv::THRESH_BINARY);
    };
    auto img0 = imageFor(img);
    if (!img0)
        return -1;
    int channels;
    {
        // The channel count is read only to choose a path. The lock has to be released before the
        // operation takes the image again, so the in-place path checks the count once more.
        std::shared_lock lock(img0->mutex);
        channels = img0->channels();
    }
    if (channels == 1 && !out) {
        return runInPlaceOp(img, nullptr, [&](Image &im) {
            if (im.channels() != 1)
                return false;
            cv::Mat m = im.mat();
            apply(m, m);
            return true;
        });
    }
    return runOp(img, out, [&](const Image &src, Image &dst) {
        if (src.channels() == 1) { // straight from the source, one pass
            if (!dst.allocate(src.width(), src.height(), 1))
                return false;
            cv::Mat d = dst.mat();
            apply(src.mat(), d);
            return true;
        }
        // dst already holds the grey picture here, so the threshold runs over it in place and
        // needs no third buffer.
        if (!toGrey(src, dst))
            return false;
        cv::Mat d = dst.mat();
        apply(d, d);
        return true;
    });
}

// A block size of 0 derives one from the picture; otherwise it has to be odd and at least 3, so
// that the block has a centre pixel. Colour input is converted to grey, and the result has one
// channel.
int ovAdaptiveThresholdImage(CamImage img, int blockSize, CamImage *out)
{
    if (blockSize != 0 && (blockSize < 3 || blockSize % 2 == 0))
        return -1;
    return runOp(img, out, [&](const Image &src, Image &dst) {
        Image grey;
        if (!toGrey(src, grey) || !dst.allocate(src.width(), src.height(), 1))
            return false;
        int block = blockSize;
        if (block == 0) {
            // About two text lines of a page filling the picture.
            block = std::clamp(std::max(src.width(), src.height()) / 24, 11, 151) | 1;
        }
        // Black where a pixel is clearly darker than its neighbourhood's mean. The mean
        // of a large neighbourhood is smooth, so it is taken on a reduced copy.
        constexpr double kOffset = 12.0;
        const cv::Mat g = grey.mat();
        // A power of two keeps the reduction on OpenCV's fast whole-block path.
        int factor = 1;
        // Ends at the largest power of two not above block / 16, or 1. A long side of 2400 gives
        // block 101, then 101 / 16 = 6 and factor 4, so the reduced copy is averaged over 25x25.
        // Blocks below 32 are not reduced.
        while (factor * 2 <= block / 16)
            factor *= 2;
        cv::Mat mean;
        // Pictures that would shrink below 8 pixels on a side take the full-size path instead.
        if (factor > 1 && g.cols / factor >= 8 && g.rows / factor >= 8) {
            cv::Mat small;
            cv::resize(g, small, cv::Size(), 1.0 / factor, 1.0 / factor, cv::INTER_AREA);
            cv::boxFilter(small, small, -1, cv::Size((block / factor) | 1, (block / factor) | 1),
                          cv::Point(-1, -1), true, cv::BORDER_REPLICATE);
            cv::resize(small, mean, g.size(), 0, 0, cv::INTER_LINEAR);
        } else {
            cv::boxFilter(g, mean, -1, cv::Size(block, block), cv::Point(-1, -1), true, cv::BORDER_REPLICATE);
        }
        // Subtraction saturates at 0. With a mean of 200 the limit is 188: a pixel of 188 turns
        // black and 189 white. Where the mean is 12 or less, only pixels of exactly 0 stay black.
        cv::subtract(mean, cv::Scalar::all(kOffset), mean);
        cv::Mat d = dst.mat();
        cv::compare(g, mean, d, cv::CMP_GT);
        return true;
    });
}

int ovEmbossImage(CamImage img, CamImage *out)
{
    return runOp(img, out, [](const Image &src, Image &dst) {
        // Relief around mid grey: the kernel sums to 0, flat areas become 128.
        const float k[9] = {-1, -1, 0, -1, 0, 1, 0, 1, 1};
        // A pixel of 100 whose right-hand column is 110 and whose other neighbours are 100 becomes
        // 128 + 2 * 110 - 2 * 100 = 148. Results outside 0 to 255 saturate.
        return viaMat(src, dst, [&](const cv::Mat &s, cv::Mat &d) {
            cv::filter2D(s, d, -1, cv::Mat(3, 3, CV_32F, const_cast<float *>(k)), cv::Point(-1, -1), 128.0,
                         cv::BORDER_REPLICATE);
        });
    });
}

int ovSharpenImage(CamImage img, CamImage *out)
{
    return runOp(img, out, [](const Image &src, Image &dst) {
        // The weights sum to 1, so flat areas keep their value while differences grow: a 110 among
        // four neighbours of 100 becomes 550 - 400 = 150.
        const float k[9] = {0, -1, 0, -1, 5, -1, 0, -1, 0};
        return viaMat(src, dst, [&](const cv::Mat &s, cv::Mat &d) {
            cv::filter2D(s, d, -1, cv::Mat(3, 3, CV_32F, const_cast<float *>(k)), cv::Point(-1, -1), 0,
                         cv::BORDER_REPLICATE);
        });
    });
}

// A kernel of 0 selects 5; other values have to be odd, from 1 to 99. The sigma of 0 makes OpenCV
// derive it from the kernel size, so a larger kernel also means a stronger blur.
int ovSmoothImage(CamImage img, int kernel, CamImage *out)
{
    if (kernel == 0)
        kernel = 5;
    if (kernel < 1 || kernel % 2 == 0 || kernel > 99)
        return -1;
    return runOp(img, out, [&](const Image &src, Image &dst) {
        return viaMat(src, dst, [&](const cv::Mat &s, cv::Mat &d) {
            cv::GaussianBlur(s, d, cv::Size(kernel, kernel), 0, 0, cv::BORDER_REPLICATE);
        });
    });
}

int ovDelImageBkColor(CamImage img, CamImage *out)
{
    return runOp(img, out, [](const Image &src, Image &dst) {
        return viaMat(src, dst, [](const cv::Mat &s, cv::Mat &d) {
            // Background level: strokes removed by a grey closing on a reduced copy, then smoothed.
            const int longSide = std::max(s.cols, s.rows);
            // The reduced copy's long side is at most 800, which bounds the cost of the closing.
            // Smaller pictures are used as they are and never enlarged.
            const double scale = longSide > 800 ? 800.0 / longSide : 1.0;
            cv::Mat small;
            if (scale < 1.0)
                cv::resize(s, small, cv::Size(), scale, scale, cv::INTER_AREA);
            else
                small = s;
            // About a fortieth of the long side, made odd and at least 7: 800 gives 20, then 21.
            // Dark strokes narrower than this vanish in the closing, while wider dark areas
            // survive as background.
            const int k = std::max(7, int(std::lround(std::max(small.cols, small.rows) / 40.0)) | 1);
            cv::Mat bg;
            cv::morphologyEx(small, bg, cv::MORPH_CLOSE,
                             cv::getStructuringElement(cv::MORPH_RECT, cv::Size(k, k)));
            cv::blur(bg, bg, cv::Size(k, k));
            cv::resize(bg, bg, s.size(), 0, 0, cv::INTER_LINEAR);
            // out = src * 255 / bg, saturated.
            cv::divide(s, bg, d, 255.0);
        });
    });
}

// Draws part of src into dst, scaled to fit dstRect. A null rectangle stands for the whole
// picture. Transparency 0 replaces the pixels and 100 leaves dst as it was. src and dst may be the
// same image, since the part is copied before dst is written.
int ovBlendImage(CamImage dstHandle, const int dstRect[4], CamImage srcHandle, const int srcRect[4],
                 int transparency, int flags)
{
    if (transparency < 0 || transparency > 100)
        return -1;
    if ((dstRect && !validRect(dstRect)) || (srcRect && !validRect(srcRect)))
        return -1;
    auto dst = imageFor(dstHandle);
    auto src = imageFor(srcHandle);
    if (!dst || !src)
        return -1;

    // Nested locks are avoided: dst's size first, then the source part under its own read lock.
    int dstW, dstH, dstCh;
    {
        std::shared_lock dstLock(dst->mutex);
        dstW = dst->width();
        dstH = dst->height();
        dstCh = dst->channels();
    }
    cv::Mat part;
    cv::Rect target;
    {
        std::shared_lock srcLock(src->mutex);
        const int whole[4] = {0, 0, src->width(), src->height()};
        const int *sr = srcRect ? srcRect : whole;
        const cv::Rect s = clipped(sr, src->width(), src->height());
        if (s.empty())
            return -1;
        const int dstWhole[4] = {0, 0, dstW, dstH};
        const int *dr = dstRect ? dstRect : dstWhole;
        // Scale between the asked rectangles; clipping keeps the mapping.
        const double fx = double(dr[2]) / sr[2], fy = double(dr[3]) / sr[3];
        // Where the visible source part lands in dst. Asking for {-20, 0, 100, 100} of a 100x100
        // source into {0, 0, 200, 200} leaves 80 columns; at scale 2 they start at x 40 and are
        // 160 wide. Each side is at least 1 pixel, as resize needs a non-empty size.
        const int full[4] = {int(dr[0] + (s.x - sr[0]) * fx), int(dr[1] + (s.y - sr[1]) * fy),
                             std::max(1, int(std::lround(s.width * fx))), std::max(1, int(std::lround(s.height * fy)))};
        // This may still be a view of src's pixels. Since part is used after the read lock ends,
        // the unscaled case has to clone it.
        cv::Mat srcPart = withChannels(src->mat()(s), dstCh);
        if (srcPart.cols != full[2] || srcPart.rows != full[3])
            cv::resize(srcPart, part, cv::Size(full[2], full[3]), 0, 0, cv::INTER_LINEAR);
        else
            part = srcPart.clone();
        target = clipped(full, dstW, dstH);
        if (target.empty())
            return -1;
        // Cuts off what falls outside dst. The offsets are relative to full, because part starts
        // at full's corner and not at dst's.
        part = part(cv::Rect(target.x - full[0], target.y - full[1], target.width, target.height));
    }
    std::unique_lock dstLock(dst->mutex);
    // dst was unlocked while the part was prepared, so its size and channels are checked again
    // under the write lock before target is applied to it.
    if (target.x + target.width > dst->width() || target.y + target.height > dst->height()
        || part.channels() != dst->channels())
        return -1; // dst changed meanwhile
    // A header over dst's own pixels, so both branches below write straight into the image.
    cv::Mat region = dst->mat()(target);
    if (transparency == 0)
        part.copyTo(region);
    else
        cv::addWeighted(part, (100 - transparency) / 100.0, region, transparency / 100.0, 0.0, region);
    return 0;
}

} // extern "C"
