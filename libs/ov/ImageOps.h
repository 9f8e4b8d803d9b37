#pragma once
// Shared plumbing of the image calls: handle look-up and the in-place / out-pointer forms.
#include "Image.h"
#include "ov.h"

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <utility>

namespace ov {

inline std::shared_ptr<Image> imageFor(CamImage handle)
{
    return HandleTable::instance().get<Image>(handle);
}

inline CamImage addImage(std::shared_ptr<Image> image)
{
    return HandleTable::instance().add(std::move(image));
}

// f(const Image &src, Image &dst) -> bool builds the result in a fresh dst.
// With out null the result replaces img's content; otherwise it becomes a new handle.
template <class F>
int runOp(CamImage handle, CamImage *out, F &&f)
{
    auto img = imageFor(handle);
    if (!img)
        return -1;
    if (out) {
        auto dst = std::make_shared<Image>();
        {
            std::shared_lock lock(img->mutex);
            if (!f(std::as_const(*img), *dst) || dst->empty())
                return -1;
        }
        const CamImage h = addImage(std::move(dst));
        if (!h)
            return -1;
        *out = h;
        return 0;
    }
    std::unique_lock lock(img->mutex);
    Image dst;
    if (!f(std::as_const(*img), dst) || dst.empty())
        return -1;
    img->swapContent(dst);
    return 0;
}

// Like runOp, but g(Image &img) changes the pixels where they are when no out
// pointer is given (saves an allocation on the live path).
template <class G>
int runInPlaceOp(CamImage handle, CamImage *out, G &&g)
{
    auto img = imageFor(handle);
    if (!img)
        return -1;
    if (out) {
        auto dst = std::make_shared<Image>();
        {
            std::shared_lock lock(img->mutex);
            if (!dst->allocate(img->width(), img->height(), img->channels()))
                return -1;
            img->mat().copyTo(dst->mat());
        }
        if (!g(*dst))
            return -1;
        const CamImage h = addImage(std::move(dst));
        if (!h)
            return -1;
        *out = h;
        return 0;
    }
    std::unique_lock lock(img->mutex);
    return g(*img) ? 0 : -1;
}

// Grey view of src into dst (copy for grey, BT.601 for colour).
bool toGrey(const Image &src, Image &dst);
// src converted to the given channel count as a Mat (shares pixels when no change is needed).
cv::Mat withChannels(const cv::Mat &src, int channels);

} // namespace ov
