#pragma once
// Moves pixels between the library's images and QImage.
#include "Image.h"

#include <QImage>

namespace ov {

// Grey pictures (grey formats, grey colour tables) become 1 channel, others 3;
// alpha is flattened onto white.
// paletteForm: the file stored a colour table that the decoder expanded, so
// grey pixels mean a grey picture.
bool imageFromQImage(const QImage &qimage, Image &out, bool paletteForm = false);
// Format_Grayscale8 for 1 channel, Format_RGB888 for 3.
QImage qimageFromImage(const Image &image);

} // namespace ov
