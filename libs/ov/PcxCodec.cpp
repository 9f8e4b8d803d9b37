/*
 * Builds a whole PCX file in memory: a 128-byte header, then each row plane by plane as run-length
 * codes, then a 256-entry palette for grey pictures only.
 */
#include "PcxCodec.h"

#include <vector>

namespace ov {
namespace {

void appendRuns(QByteArray &out, const uint8_t *p, int n)
{
    for (int i = 0; i < n;) {
        int run = 1;
        while (i + run < n && run < 63 && p[i + run] == p[i])
            ++run;
        // A count byte has its top two bits set and the run in the low six, hence the limit of 63.
        // A single byte that looks like a count needs one too: 0xC5 is written as 0xC1 0xC5.
        if (run > 1 || (p[i] & 0xC0) == 0xC0)
            out.append(char(0xC0 | run));
        out.append(char(p[i]));
        i += run;
    }
}

} // namespace

QByteArray PcxCodec::encode(const Image &image)
{
    const int w = image.width(), hgt = image.height(), ch = image.channels();
    const int bytesPerLine = (w + 1) & ~1;
    QByteArray out(128, '\0');
    auto put16 = [&](int at, int v) {
        out[at] = char(v & 0xFF);
        out[at + 1] = char((v >> 8) & 0xFF);
    };
    out[0] = 0x0A;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    put16(8, w - 1);
    put16(10, hgt - 1);
    put16(12, 72);
    put16(14, 72);
    out[65] = char(ch);
    put16(66, bytesPerLine);
    put16(68, ch == 1 ? 2 : 1);
    // Zeroed once: with an odd width the padding byte past the last pixel is never written again
    // and stays 0.
    std::vector<uint8_t> plane(size_t(bytesPerLine), 0);
    for (int y = 0; y < hgt; ++y) {
        const uint8_t *src = image.row(y);
        for (int p = 0; p < ch; ++p) {
            // Planes are red, green, blue; pixels are stored blue first.
            const int offset = ch == 1 ? 0 : 2 - p;
            for (int x = 0; x < w; ++x)
                plane[x] = src[x * ch + offset];
            appendRuns(out, plane.data(), bytesPerLine);
        }
    }
    if (ch == 1) {
        out.append(char(12));
        for (int i = 0; i < 256; ++i)
            out.append(3, char(i));
    }
    return out;
}

} // namespace ov
