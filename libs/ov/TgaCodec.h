#pragma once
// Truevision TGA: colour-mapped, true-colour and grey, plain or run-length coded.
#include "Image.h"

#include <QByteArray>

namespace ov {

class TgaCodec {
public:
    // Header plausibility; TGA has no signature.
    static bool looksLike(const uint8_t *data, size_t size);
    static bool decode(const uint8_t *data, size_t size, Image &out);
    // Uncompressed, bottom row first: 8-bit grey or 24-bit colour.
    static QByteArray encode(const Image &image);
};

} // namespace ov
