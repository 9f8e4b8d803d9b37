// Image objects: creation, release, copies and access.
#include "ImageOps.h"

#include <QtPlugin>

#include <cstring>

// Our image formats join Qt's in every program that uses the library.
Q_IMPORT_PLUGIN(OvImageIOPlugin)

using namespace ov;

extern "C" {

// A stride of -1 means the rows in data use the library's own aligned stride; any other value has
// to cover at least width times channels bytes. Returns 0 when the geometry, stride or allocation
// fails.
CamImage ovCreateImage(const int size[2], int channels, const void *data, int stride, int flags)
{
    if (!size || !Image::validGeometry(size[0], size[1], channels))
        return 0;
    const int rowBytes = size[0] * channels;
    if (stride == -1)
        stride = Image::alignedStride(size[0], channels);
    if (stride < rowBytes)
        return 0;
    auto img = std::make_shared<Image>();
    if (!img->allocate(size[0], size[1], channels, data == nullptr))
        return 0;
    if (data) {
        const auto *src = static_cast<const uint8_t *>(data);
        // Copied row by row because the caller's stride may differ from the image's. The padding
        // behind each row is zeroed so that it holds no leftover memory.
        for (int y = 0; y < img->height(); ++y) {
            std::memcpy(img->row(y), src + size_t(y) * stride, rowBytes);
            std::memset(img->row(y) + rowBytes, 0, img->stride() - rowBytes);
        }
    }
    return addImage(std::move(img));
}

CamImage ovCloneImage(CamImage handle)
{
    auto img = imageFor(handle);
    if (!img)
        return 0;
    auto copy = std::make_shared<Image>();
    {
        std::shared_lock lock(img->mutex);
        if (!copy->allocate(img->width(), img->height(), img->channels()))
            return 0;
        // One block copy, padding included. It relies on equal geometry giving both images the
        // same stride.
        std::memcpy(copy->data(), img->data(), size_t(img->stride()) * img->height());
    }
    return addImage(std::move(copy));
}

int ovReleaseImage(CamImage handle)
{
    return HandleTable::instance().remove<Image>(handle) ? 0 : -1;
}

int ovCopyImage(CamImage dstHandle, CamImage srcHandle)
{
    auto dst = imageFor(dstHandle);
    auto src = imageFor(srcHandle);
    if (!dst || !src)
        return -1;
    if (dst == src)
        return 0;
    // The source is copied under its read lock, and the copy is swapped in under dst's write lock.
    // The two locks are never held together, so opposite copies between two images cannot
    // deadlock, and a failed allocation leaves dst as it was.
    Image tmp;
    {
        std::shared_lock lock(src->mutex);
        if (!tmp.allocate(src->width(), src->height(), src->channels()))
            return -1;
        std::memcpy(tmp.data(), src->data(), size_t(src->stride()) * src->height());
    }
    std::unique_lock lock(dst->mutex);
    dst->swapContent(tmp);
    return 0;
}

int ovGetImageProperty(CamImage handle, int property)
{
    auto img = imageFor(handle);
    if (!img)
        return -1;
    std::shared_lock lock(img->mutex);
    switch (property) {
    case 1: return img->width();
    case 2: return img->height();
    case 3: return img->channels();
    case 4: return img->stride();
    default: return -1;
    }
}

// The lock covers only fetching the pointer. Callers must keep the image alive and its content in
// place while they use it.
unsigned char *ovGetImageData(CamImage handle)
{
    auto img = imageFor(handle);
    if (!img)
        return nullptr;
    std::shared_lock lock(img->mutex);
    return img->data();
}

} // extern "C"
