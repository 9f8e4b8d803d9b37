// Picture bytes from outside, read as ov reads a file and as the viewers and the Wi-Fi link read
// them (the bounded decoder at a reduced scale, without ov's check that the file is whole): one
// target per format (the other formats' bytes are passed over, so each run spends its time on
// its own decoder), and one for the bytes of no format the programs read (icons, WebP), which
// never decode whatever reader Qt has for them.
#include "FuzzSupport.h"
#include "ImageFile.h"
#include "PictureDecoder.h"

#include <QByteArray>

namespace {

constexpr bool isPicture(ov::FileFormat format)
{
    return format != ov::FileFormat::Unknown;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QuietMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const CpuBudget budget(kInputCpuSeconds);
    if (ov::ImageFile::sniff(data, size) != ov::FileFormat::LUMARO_FUZZ_FORMAT)
        return 0;
    constexpr bool aPicture = isPicture(ov::FileFormat::LUMARO_FUZZ_FORMAT);
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    ov::Image image;
    const bool decoded = ov::ImageFile::decode(bytes, image);
    if (decoded && (!aPicture || image.empty() || image.stride() % 4 != 0))
        __builtin_trap(); // a decoded picture is one of ours, never empty, and its rows are aligned
    // Shown in a small box: decoded at a reduced scale where the format allows, then fitted.
    for (const bool fit : {false, true}) {
        PictureDecoder::Options options;
        options.target = QSize(48, 32);
        options.fitTarget = fit;
        options.colourFormat = fit ? QImage::Format_RGB32 : QImage::Format_BGR888;
        const PictureDecoder::Result shown = PictureDecoder::decode(bytes, options);
        if (shown.ok() && (!aPicture || shown.image.isNull() || !shown.fullSize.isValid()
                           || qint64(shown.image.width()) * shown.image.height()
                                  > qint64(shown.fullSize.width()) * shown.fullSize.height()))
            __builtin_trap(); // a shown picture is never empty nor larger than it claimed
    }
    return 0;
}
