/*
 * Converts pictures between the camera library's images and Qt's, and saves them or packs them as
 * BMP bytes. Three-channel library rows are blue-first, so each route to or from Qt either swaps
 * bytes or names a blue-first format; single-channel rows get a grey palette. The two ways to a
 * QImage differ in ownership: CamImageToQImage copies, while CamImageAsQImage takes the image
 * over. Saving and pixmap loading build on these helpers, and bad input ends in false, a null
 * picture, 0 or -1.
 */
#include "CamImageConvert.h"

#include "CamImageHolder.h"

#include <QFile>

#include <climits>
#include <QtEndian>

#include <algorithm>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif
#include <cstring>
#include <limits>

namespace {

// Blue-green-red to red-green-blue, width pixels; the bytes behind them stay.
void swapRedBlueScalar(uchar *row, int width)
{
    // A width of zero runs no step, which lets the vector version pass its remainder here
    // unconditionally.
    for (int x = 0; x < width; ++x, row += 3)
        std::swap(row[0], row[2]);
}

#if defined(__x86_64__) || defined(__i386__)
// Sixteen pixels (48 bytes, three registers) per step; the pixels that straddle
// two registers take a byte from the neighbour.
__attribute__((target("ssse3"))) void swapRedBlueSsse3(uchar *row, int width)
{
    // In a shuffle mask, -1 yields a zero byte, so the partial results can be joined with OR. mA
    // reorders five whole pixels of the first register; the sixth starts at byte 15, and its new
    // first byte is byte 17 of the block, which is byte 1 of the second register, fetched by mAB.
    const __m128i mA = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, -1);
    const __m128i mAB = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1);
    const __m128i mB = _mm_setr_epi8(0, -1, 4, 3, 2, 7, 6, 5, 10, 9, 8, 13, 12, 11, -1, 15);
    const __m128i mBA = _mm_setr_epi8(-1, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i mBC = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, -1);
    const __m128i mC = _mm_setr_epi8(-1, 3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 15, 14, 13);
    const __m128i mCB = _mm_setr_epi8(14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    int x = 0;
    for (; x + 16 <= width; x += 16, row += 48) {
        auto *p = reinterpret_cast<__m128i *>(row);
        // All three registers are loaded before the first store, because the pixels across their
        // borders need the neighbour's original bytes.
        const __m128i a = _mm_loadu_si128(p), b = _mm_loadu_si128(p + 1), c = _mm_loadu_si128(p + 2);
        _mm_storeu_si128(p, _mm_or_si128(_mm_shuffle_epi8(a, mA), _mm_shuffle_epi8(b, mAB)));
        _mm_storeu_si128(p + 1, _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(b, mB), _mm_shuffle_epi8(a, mBA)),
                                             _mm_shuffle_epi8(c, mBC)));
        _mm_storeu_si128(p + 2, _mm_or_si128(_mm_shuffle_epi8(c, mC), _mm_shuffle_epi8(b, mCB)));
    }
    // With a width of 100, six steps cover 96 pixels and the last 4 are done here.
    swapRedBlueScalar(row, width - x);
}
#endif

void swapRedBlue(uchar *row, int width)
{
#if defined(__x86_64__) || defined(__i386__)
    // Asked once and kept. The vector function is compiled for SSSE3 whatever the build's
    // baseline, so it may be called only after this test.
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) {
        swapRedBlueSsse3(row, width);
        return;
    }
#endif
    swapRedBlueScalar(row, width);
}

// Maps each index to the grey of the same value, so an Indexed8 byte shows directly as brightness.
QVector<QRgb> greyTable()
{
    QVector<QRgb> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = qRgb(i, i, i);
    return table;
}

// One row of 32-bit pixels as blue-first bytes; four pixels make three whole words on a
// little-endian machine, which is most of the row.
void RgbRowToBgr(const QRgb *src, uchar *dst, int width)
{
    int x = 0;
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        for (; x + 4 <= width; x += 4, dst += 12) {
            const quint32 p0 = src[x], p1 = src[x + 1], p2 = src[x + 2], p3 = src[x + 3];
            // The words hold B0 G0 R0 B1, then G1 R1 B2 G2, then R2 B3 G3 R3. The masks and shifts
            // drop each pixel's top byte, which holds alpha or filler.
            const quint32 words[3] = {(p0 & 0xFFFFFFu) | p1 << 24, (p1 >> 8 & 0xFFFFu) | p2 << 16,
                                      (p2 >> 16 & 0xFFu) | p3 << 8};
            std::memcpy(dst, words, sizeof words);
        }
    }
    // Finishes the up to three pixels left over, or the whole row on a big-endian machine.
    for (; x < width; ++x, dst += 3) {
        dst[0] = uchar(qBlue(src[x]));
        dst[1] = uchar(qGreen(src[x]));
        dst[2] = uchar(qRed(src[x]));
    }
}

} // namespace

// `out` is written only on success, so a caller's earlier picture survives a failure.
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
    if (width <= 0 || height <= 0 || stride < width * channels)
        return false; // released meanwhile

    QImage img(width, height, channels == 3 ? QImage::Format_RGB888 : QImage::Format_Indexed8);
    if (img.isNull())
        return false;
    if (channels == 1) {
        static const QVector<QRgb> table = greyTable();
        img.setColorTable(table);
    }
    const qsizetype bytesPerLine = img.bytesPerLine();
    // QImage pads its rows to four bytes: 5 three-channel pixels take 15 bytes but a line of 16.
    // One block copy is right only if the library's stride is the same.
    if (bytesPerLine == stride) {
        std::memcpy(img.bits(), data, size_t(stride) * height);
    } else {
        // The smaller of the two lengths keeps the copy inside both rows; each still holds all
        // pixels, as the stride was checked above.
        const size_t rowBytes = size_t(std::min<qsizetype>(stride, bytesPerLine));
        for (int y = 0; y < height; ++y)
            std::memcpy(img.scanLine(y), data + size_t(y) * stride, rowBytes);
    }
    // The bytes arrived blue-first, but Format_RGB888 wants red first.
    if (img.depth() == 24) {
        for (int y = 0; y < height; ++y)
            swapRedBlue(img.scanLine(y), width);
    }
    out = img;
    return true;
}

// No pixel is copied: the QImage shows the library's own rows and releases the image when its last
// copy goes. On a null result the holder still has the image.
QImage CamImageAsQImage(CamImageHolder &image)
{
    uchar *rows = ovGetImageData(image.get());
    const int stride = ovGetImageProperty(image.get(), 4);
    const int width = ovGetImageProperty(image.get(), 1);
    const int height = ovGetImageProperty(image.get(), 2);
    const int channels = ovGetImageProperty(image.get(), 3);
    if (!rows || (channels != 1 && channels != 3) || width <= 0 || height <= 0 || stride < width * channels)
        return {};
    // The handle travels through Qt's void pointer as a plain number and is turned back here; it
    // is not an address to follow.
    const auto release = [](void *handle) { ovReleaseImage(CamImage(reinterpret_cast<quintptr>(handle))); };
    QImage shown(rows, width, height, stride, channels == 3 ? QImage::Format_BGR888 : QImage::Format_Indexed8,
                 release, reinterpret_cast<void *>(quintptr(image.get())));
    if (shown.isNull())
        return {};
    // Only after the QImage is known to be valid, since a null one would not run the cleanup and
    // the image would have no owner.
    image.release(); // the QImage's now
    if (channels == 1) {
        static const QVector<QRgb> table = greyTable();
        shown.setColorTable(table);
    }
    return shown;
}

CamImage QImageToCamImage(const QImage &image)
{
    if (image.isNull())
        return 0;
    if (image.format() == QImage::Format_RGB32) {
        // What decoded camera pictures are: straight into the library's rows, without
        // Qt's intermediate copy (which also spreads over its thread pool).
        const int size[2] = {image.width(), image.height()};
        // Created without source pixels; the rows are then filled in place, using the stride the
        // library reports.
        const CamImage out = ovCreateImage(size, 3, nullptr, -1, 0);
        uchar *rows = out ? ovGetImageData(out) : nullptr;
        if (!rows)
            return out;
        const int stride = ovGetImageProperty(out, 4);
        for (int y = 0; y < image.height(); ++y)
            RgbRowToBgr(reinterpret_cast<const QRgb *>(image.constScanLine(y)), rows + qsizetype(y) * stride,
                        image.width());
        return out;
    }
    // Blue-first bytes are the library's order; alpha is dropped as a bitmap without alpha would.
    const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
    if (bgr.isNull())
        return 0;
    const int size[2] = {bgr.width(), bgr.height()};
    // bytesPerLine is passed along because Qt's rows may carry padding.
    return ovCreateImage(size, 3, bgr.constBits(), int(bgr.bytesPerLine()), 0);
}

CamImage QPixmapToCamImage(const QPixmap &pixmap)
{
    return QImageToCamImage(pixmap.toImage());
}

int SaveNewCamImage(CamImage image, const QString &path, int flags, QString *taken)
{
    if (!image || path.isEmpty())
        return -1;
    // The longest path the system takes, and its zero.
    QByteArray name(PATH_MAX + 1, '\0');
    // The library writes the name it really used into the buffer, which may differ from the one
    // asked for.
    const int r = ovSaveNewImage(image, QFile::encodeName(path).constData(), flags, name.data(), int(name.size()));
    // `taken` is set on success alone; if the library left the buffer empty, the requested path
    // stands.
    if (r == 0 && taken) {
        const QString took = QFile::decodeName(name.constData());
        *taken = took.isEmpty() ? path : took;
    }
    return r;
}

int SavePictureFile(const QImage &picture, const QString &path, QString *taken)
{
    // The holder owns the temporary image for the length of the save.
    const CamImageHolder image(QImageToCamImage(picture));
    return image ? SaveNewCamImage(image.get(), path, 0, taken) : -1;
}

QByteArray ImageBufferToBmp(const uchar *rows, int width, int height, int bytesPerRow, int channels)
{
    if (!rows || (channels != 1 && channels != 3) || width <= 0 || height <= 0 || bytesPerRow < width * channels)
        return {};
    // Computed in 64 bits, as the product can exceed an int: 120000 bytes by 40000 rows is 4.8
    // thousand million. The header's size fields are 32-bit, hence the limit below.
    const qint64 pixelBytes = qint64(bytesPerRow) * height;
    // 14 bytes of file header and 40 of info header, then 256 palette entries of 4 bytes for grey:
    // pixels start at 54 or at 1078.
    const qint64 offset = 54 + (channels == 1 ? 1024 : 0);
    if (offset + pixelBytes > std::numeric_limits<qint32>::max())
        return {};
    // Zero-filled, so header fields not written below read as zero, which for the compression
    // field means uncompressed.
    QByteArray bmp(qsizetype(offset + pixelBytes), '\0');
    uchar *b = reinterpret_cast<uchar *>(bmp.data());
    b[0] = 'B';
    b[1] = 'M';
    qToLittleEndian<qint32>(qint32(offset + pixelBytes), b + 2);
    qToLittleEndian<qint32>(qint32(offset), b + 10);
    qToLittleEndian<qint32>(40, b + 14);
    qToLittleEndian<qint32>(width, b + 18);
    qToLittleEndian<qint32>(-height, b + 22); // rows top first
    qToLittleEndian<quint16>(1, b + 26);
    qToLittleEndian<quint16>(quint16(channels * 8), b + 28);
    if (channels == 1)
        for (int i = 0; i < 256; ++i) {
            uchar *entry = b + 54 + 4 * i;
            entry[0] = entry[1] = entry[2] = uchar(i);
        }
    // Rows go in with their padding as it stands. A BMP reader expects rows rounded up to four
    // bytes, so bytesPerRow has to follow that: 16 for 5 three-channel pixels.
    std::memcpy(b + offset, rows, size_t(pixelBytes));
    return bmp;
}

QPixmap ImageBufferToQPixmap(const uchar *rows, int width, int height, int bytesPerRow, int channels)
{
    // Rejected input gives an empty array, and the pixmap then stays null.
    const QByteArray bmp = ImageBufferToBmp(rows, width, height, bytesPerRow, channels);
    QPixmap pixmap;
    if (!bmp.isEmpty())
        pixmap.loadFromData(bmp);
    return pixmap;
}

QPixmap CamImageToQPixmap(CamImage image)
{
    // Needs no checks of its own: missing rows or unusable sizes are turned away in
    // ImageBufferToBmp.
    return ImageBufferToQPixmap(ovGetImageData(image), ovGetImageProperty(image, 1), ovGetImageProperty(image, 2),
                                ovGetImageProperty(image, 4), ovGetImageProperty(image, 3));
}
