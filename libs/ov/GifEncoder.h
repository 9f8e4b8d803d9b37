#pragma once
// GIF writing (reading is Qt's). Grey keeps its 256 levels exactly; colour is
// exact up to 256 colours, otherwise reduced by median cut.
#include "Image.h"

#include <QByteArray>

namespace ov {

class GifEncoder {
public:
    // Empty on failure.
    static QByteArray encode(const Image &image);
};

} // namespace ov
