#pragma once
// Sun raster written by the library (the program's decoder reads every form).
#include "Image.h"

#include <QByteArray>

namespace ov {

class RasCodec {
public:
    // Standard form: 8-bit grey without a colour map, or 24-bit blue-green-red.
    static QByteArray encode(const Image &image);
};

} // namespace ov
