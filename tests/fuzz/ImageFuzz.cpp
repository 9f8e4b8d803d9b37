// Picture bytes from outside, read as ov reads a file: one target per format (the other
// formats' bytes are passed over, so each run spends its time on its own decoder).
#include "FuzzSupport.h"
#include "ImageFile.h"

#include <QByteArray>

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
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    ov::Image image;
    if (ov::ImageFile::decode(bytes, image) && (image.empty() || image.stride() % 4 != 0))
        __builtin_trap(); // a decoded picture is never empty and its rows are aligned
    return 0;
}
