/*
 * Copies pictures between the camera library's image handles and Qt images, in both directions.
 * Toward Qt, the handle's size and row length are checked first, then the rows are copied under
 * one lock shared by all callers and three-channel pixels are reordered. Toward the library, Qt
 * does the reordering and a new handle is made, which the caller releases with ovReleaseImage. A
 * pixmap takes the same way through a QImage.
 */
#include "CamImageConvert.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cstring>

namespace {

// Blue-green-red to red-green-blue, width pixels; the bytes behind them stay.
void swapRedBlue(uchar *row, int width)
{
    for (int x = 0; x < width; ++x, row += 3)
        std::swap(row[0], row[2]);
}

QVector<QRgb> greyTable()
{
    QVector<QRgb> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = qRgb(i, i, i);
    return table;
}

} // namespace

bool CamImageToQImage(CamImage image, QImage &out)
{
    const uchar *data = ovGetImageData(image);
    if (!data)
        return false;
    const int stride = ovGetImageProperty(image, 4);
    const int width = ovGetImageProperty(image, 1);
    const int height = ovGetImageProperty(image, 2);
    const int channels = ovGetImageProperty(image, 3);
    if (channels != 1 && channels != 3)
        return false;
    // A row must hold its pixels: 100 pixels of 3 channels need a stride of at least 300, or the
    // copy would read into the next row.
    if (width <= 0 || height <= 0 || stride < width * channels)
        return false; // released meanwhile

    // Exists before the first conversion: initialised on first use, thread-safely.
    static QMutex conversionMutex;
    QMutexLocker lock(&conversionMutex);

    QImage img(width, height, channels == 3 ? QImage::Format_RGB888 : QImage::Format_Indexed8);
    if (img.isNull())
        return false;
    // Indexed8 pixels are indexes into a colour table, so grey value i needs entry i to be that
    // grey.
    if (channels == 1) {
        static const QVector<QRgb> table = greyTable();
        img.setColorTable(table);
    }
    const qsizetype bytesPerLine = img.bytesPerLine();
    // Qt pads rows to 4 bytes: 5 pixels of 3 channels take 15 bytes, padded to 16. A source stride
    // of 16 is copied in one block, one of 15 row by row.
    if (bytesPerLine == stride) {
        std::memcpy(img.bits(), data, size_t(stride) * height);
    } else {
        const size_t rowBytes = size_t(std::min<qsizetype>(stride, bytesPerLine));
        for (int y = 0; y < height; ++y)
            std::memcpy(img.scanLine(y), data + size_t(y) * stride, rowBytes);
    }
    if (img.depth() == 24) {
        for (int y = 0; y < height; ++y)
            swapRedBlue(img.scanLine(y), width);
    }
    // Set only on success; a failed call leaves the caller's picture as it was.
    out = img;
    return true;
}

CamImage QImageToCamImage(const QImage &image)
{
    if (image.isNull())
        return 0;
    // Blue-first bytes are the library's order; alpha is dropped as a bitmap without alpha would.
    const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
    if (bgr.isNull())
        return 0;
    const int size[2] = {bgr.width(), bgr.height()};
    return ovCreateImage(size, 3, bgr.constBits(), int(bgr.bytesPerLine()), 0);
}

CamImage QPixmapToCamImage(const QPixmap &pixmap)
{
    return QImageToCamImage(pixmap.toImage());
}
