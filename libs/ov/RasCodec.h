#pragma once
// Sun raster: 1, 8, 24 and 32 bits, standard, RGB-ordered and byte-encoded forms.
#include "Image.h"

#include <QByteArray>

namespace ov {

class RasCodec {
public:
    static bool looksLike(const uint8_t *data, size_t size);
    static bool decode(const uint8_t *data, size_t size, Image &out);
    // Standard form: 8-bit grey without a colour map, or 24-bit blue-green-red.
    static QByteArray encode(const Image &image);
};

} // namespace ov
