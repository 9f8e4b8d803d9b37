/*
 * Packs an image in one pass: 18 header bytes, the rows from last to first, then 26 footer bytes.
 */
#include "TgaCodec.h"

namespace ov {

QByteArray TgaCodec::encode(const Image &image)
{
    const int ch = image.channels();
    const size_t rowBytes = size_t(image.width()) * ch;
    QByteArray bytes;
    bytes.reserve(int(18 + rowBytes * image.height() + 26));
    uint8_t h[18] = {};
    // Image type 3 is uncompressed grey, 2 uncompressed true colour.
    h[2] = ch == 1 ? 3 : 2;
    // Sizes are 16-bit, low byte first: width 1920 (0x780) is stored as 0x80, 0x07, and 65535 is
    // the largest that fits.
    h[12] = uint8_t(image.width() & 0xFF);
    h[13] = uint8_t(image.width() >> 8);
    h[14] = uint8_t(image.height() & 0xFF);
    h[15] = uint8_t(image.height() >> 8);
    h[16] = uint8_t(ch * 8);
    h[17] = 0; // bottom row first, the form every reader takes
    bytes.append(reinterpret_cast<const char *>(h), 18);
    for (int y = image.height() - 1; y >= 0; --y)
        bytes.append(reinterpret_cast<const char *>(image.row(y)), qsizetype(rowBytes));
    // Version 2 footer: no extension or developer area.
    static const char footer[26] = {0, 0, 0, 0, 0, 0, 0, 0, 'T', 'R', 'U', 'E', 'V', 'I', 'S', 'I', 'O',
                                    'N', '-', 'X', 'F', 'I', 'L', 'E', '.', 0};
    bytes.append(footer, 26);
    return bytes;
}

} // namespace ov
