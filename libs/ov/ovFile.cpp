// Loading and saving image objects.
#include "ImageFile.h"
#include "ImageOps.h"

using namespace ov;

extern "C" {

CamImage ovLoadImage(const char *path, int flags)
{
    QByteArray bytes;
    if (!ImageFile::readFile(path, bytes))
        return 0;
    auto img = std::make_shared<Image>();
    if (!ImageFile::decode(bytes, *img))
        return 0;
    return addImage(std::move(img));
}

int ovCheckImageData(const void *data, int64_t size)
{
    if (!data || size <= 0 || size > ImageFile::kMaxFileBytes)
        return -1;
    const QByteArray bytes = QByteArray::fromRawData(static_cast<const char *>(data), qsizetype(size));
    return ImageFile::announcedSizeFits(bytes) ? 0 : -1;
}

int ovSaveImage(CamImage handle, const char *path, int flags)
{
    const FileFormat format = ImageFile::formatForPath(path);
    if (format == FileFormat::Unknown)
        return -1;
    auto img = imageFor(handle);
    if (!img)
        return -1;
    QByteArray bytes;
    {
        std::shared_lock lock(img->mutex);
        bytes = ImageFile::encode(*img, format);
    }
    return ImageFile::writeFileReplacing(path, bytes);
}

} // extern "C"
