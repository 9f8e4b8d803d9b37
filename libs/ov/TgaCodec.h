#pragma once
// Truevision TGA written by the library (the program's decoder reads every kind).
#include "Image.h"

#include <QByteArray>

namespace ov {

class TgaCodec {
public:
    // Uncompressed, bottom row first: 8-bit grey or 24-bit colour.
    static QByteArray encode(const Image &image);
};

} // namespace ov
