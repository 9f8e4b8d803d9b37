#pragma once
// ZSoft PCX: 1, 4 and 8 bits per plane, 1 to 4 planes, run-length coded.
#include "Image.h"

#include <QByteArray>

namespace ov {

class PcxCodec {
public:
    static bool looksLike(const uint8_t *data, size_t size);
    static bool decode(const uint8_t *data, size_t size, Image &out);
    // Version 5: grey as 8 bits with a grey palette, colour as three 8-bit planes.
    static QByteArray encode(const Image &image);
};

} // namespace ov
