#pragma once
// ZSoft PCX written by the library (the program's decoder reads every kind).
#include "Image.h"

#include <QByteArray>

namespace ov {

class PcxCodec {
public:
    // Version 5: grey as 8 bits with a grey palette, colour as three 8-bit planes.
    static QByteArray encode(const Image &image);
};

} // namespace ov
