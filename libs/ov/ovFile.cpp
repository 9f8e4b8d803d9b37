// Loading and saving image objects.
#include "ImageFile.h"
#include "ImageOps.h"

#include <cstring>
#include <string>

using namespace ov;

namespace {

int saveImage(CamImage handle, const char *path, int flags, FreshFile::Claim claim, std::string *taken)
{
    const FileFormat format = ImageFile::formatForPath(path);
    if (format == FileFormat::Unknown)
        return -1;
    auto img = imageFor(handle);
    if (!img)
        return -1;
    const auto durability = (flags & OV_SAVE_SCRATCH) ? FreshFile::Durability::Scratch : FreshFile::Durability::Synced;
    QByteArray bytes;
    {
        std::shared_lock lock(img->mutex);
        // A colour BMP holds the rows as they are: written straight from them, not encoded first.
        if (format == FileFormat::Bmp && ImageFile::canWriteBmpDirectly(*img))
            return ImageFile::writeBmpReplacing(path, *img, durability, claim, taken);
        bytes = ImageFile::encode(*img, format);
    }
    return ImageFile::writeFileReplacing(path, bytes, durability, claim, taken);
}

} // namespace

extern "C" {

CamImage ovLoadImage(const char *path, int flags)
{
    auto img = std::make_shared<Image>();
    if (!ImageFile::load(path, *img))
        return 0;
    return addImage(std::move(img));
}

int ovSaveImage(CamImage handle, const char *path, int flags)
{
    return saveImage(handle, path, flags, FreshFile::Claim::Replace, nullptr);
}

int ovSaveNewImage(CamImage handle, const char *path, int flags, char *taken, int capacity)
{
    std::string name;
    const int r = saveImage(handle, path, flags, FreshFile::Claim::FreeName, &name);
    if (r == 0 && taken && capacity > 0) {
        if (name.size() >= size_t(capacity)) {
            // Saved all the same: only the caller's room for its name was short.
            ovWriteInfo(2, "%s saved; its name does not fit the caller's %d bytes", name.c_str(), capacity);
            taken[0] = 0;
        } else {
            std::memcpy(taken, name.c_str(), name.size() + 1);
        }
    }
    return r;
}

} // extern "C"
