// Loading and saving image objects.
#include "ImageFile.h"
#include "ImageOps.h"

using namespace ov;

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
            return ImageFile::writeBmpReplacing(path, *img, durability);
        bytes = ImageFile::encode(*img, format);
    }
    return ImageFile::writeFileReplacing(path, bytes, durability);
}

} // extern "C"
