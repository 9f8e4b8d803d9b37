/*
 * Copies pictures row by row between QImage and Image, whose rows may be padded differently. Going
 * in, the grey or colour choice comes first, then alpha is flattened, then the pixels are
 * converted to the layout Image stores. Both directions report failure through their result: false
 * or a null QImage.
 */
#include "QtImageBridge.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace ov {
namespace {

// QImage::isGrayscale answers false for every 1-bit picture, whatever its two colours.
bool greyTable(const QImage &image)
{
    const QList<QRgb> table = image.colorTable();
    // An empty table also counts as grey, since all_of is true for an empty range.
    return std::all_of(table.cbegin(), table.cend(), [](QRgb c) { return qIsGray(c); });
}

} // namespace

bool imageFromQImage(const QImage &qimage, Image &out, bool paletteForm)
{
    if (qimage.isNull())
        return false;
    QImage src = qimage;
    // Decided by the stored form, not the pixels: a colour file of grey content stays colour.
    const bool grey = src.format() == QImage::Format_Grayscale8 || src.format() == QImage::Format_Grayscale16
                      || (src.depth() == 1 && greyTable(src))
                      || ((src.depth() <= 8 || paletteForm) && src.isGrayscale());
    // Must follow the grey decision: the flattened copy is RGB888 and no longer shows the source's
    // format.
    if (src.hasAlphaChannel()) {
        QImage flat(src.size(), QImage::Format_RGB888);
        if (flat.isNull())
            return false;
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, src);
        p.end();
        src = flat;
    }
    // Filled apart from out, so a failure on the way leaves the caller's image as it was.
    Image tmp;
    if (!tmp.allocate(src.width(), src.height(), grey ? 1 : 3))
        return false;
    src = src.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_BGR888);
    if (src.isNull())
        return false;
    const size_t rowBytes = size_t(tmp.width()) * tmp.channels();
    for (int y = 0; y < tmp.height(); ++y) {
        std::memcpy(tmp.row(y), src.constScanLine(y), rowBytes);
        // Clears the padding after the pixels, so no uninitialised bytes remain in the row.
        std::memset(tmp.row(y) + rowBytes, 0, tmp.stride() - rowBytes);
    }
    out.swapContent(tmp);
    return true;
}

QImage qimageFromImage(const Image &image)
{
    if (image.empty())
        return {};
    const bool grey = image.channels() == 1;
    QImage q(image.width(), image.height(), grey ? QImage::Format_Grayscale8 : QImage::Format_BGR888);
    if (q.isNull())
        return {};
    const size_t rowBytes = size_t(image.width()) * image.channels();
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(q.scanLine(y), image.row(y), rowBytes);
    // Image keeps blue first; this conversion swaps the channels to the RGB order callers get.
    return grey ? q : q.convertToFormat(QImage::Format_RGB888);
}

} // namespace ov
