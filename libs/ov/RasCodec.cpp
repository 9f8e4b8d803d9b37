#include "RasCodec.h"

#include "ByteReader.h"
#include "Palette.h"

#include <vector>

namespace ov {
namespace {

constexpr uint32_t kMagic = 0x59a66a95;
enum { Old = 0, Standard = 1, ByteEncoded = 2, Rgb = 3 };

void put32(QByteArray &out, uint32_t v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

} // namespace

bool RasCodec::looksLike(const uint8_t *data, size_t size)
{
    return size >= 32 && ByteReader::be32(data) == kMagic;
}

bool RasCodec::decode(const uint8_t *data, size_t size, Image &out)
{
    if (!looksLike(data, size))
        return false;
    const uint32_t width = ByteReader::be32(data + 4), height = ByteReader::be32(data + 8);
    const uint32_t depth = ByteReader::be32(data + 12), type = ByteReader::be32(data + 20);
    const uint32_t mapType = ByteReader::be32(data + 24), mapLength = ByteReader::be32(data + 28);
    if (!Image::validGeometry(width, height, 1) || type > Rgb || mapType > 2)
        return false;
    if (depth != 1 && depth != 8 && depth != 24 && depth != 32)
        return false;
    ByteReader in(data, size);
    in.seek(32);
    if (mapLength > in.remaining())
        return false;

    Palette palette;
    int colours = 0;
    if (mapType == 1 && mapLength > 0) {
        if (mapLength % 3 != 0 || mapLength > 768)
            return false;
        colours = int(mapLength / 3);
        const uint8_t *m = in.take(mapLength);
        for (int i = 0; i < colours; ++i)
            palette.set(i, m[i], m[colours + i], m[2 * colours + i]);
    } else {
        in.skip(mapLength);
        if (depth == 1) { // no map: 0 white, 1 black
            palette.set(0, 255, 255, 255);
            palette.set(1, 0, 0, 0);
        } else {
            palette.greyRamp();
        }
        colours = depth == 1 ? 2 : 256;
    }

    const size_t lineBytes = ((size_t(width) * depth + 15) / 16) * 2;
    const size_t total = lineBytes * height;
    // Byte encoding gives at most 256 bytes per 3 coded bytes.
    if (type == ByteEncoded ? total > uint64_t(in.remaining()) * 86 : total > in.remaining())
        return false;
    const int channels = depth <= 8 && palette.isGrey(colours) ? 1 : 3;
    Image img;
    if (!img.allocate(int(width), int(height), channels, true))
        return false;

    std::vector<uint8_t> line(lineBytes);
    int runLeft = 0;
    uint8_t runValue = 0;
    for (uint32_t y = 0; y < height; ++y) {
        if (type == ByteEncoded) {
            for (uint8_t &b : line) {
                if (runLeft == 0) {
                    uint8_t v;
                    if (!in.u8(v))
                        return false;
                    if (v != 0x80) {
                        runLeft = 1, runValue = v;
                    } else {
                        uint8_t n;
                        if (!in.u8(n))
                            return false;
                        if (n == 0)
                            runLeft = 1, runValue = 0x80;
                        else if (!in.u8(runValue))
                            return false;
                        else
                            runLeft = n + 1;
                    }
                }
                --runLeft;
                b = runValue;
            }
        } else if (!in.bytes(line.data(), lineBytes)) {
            return false;
        }
        uint8_t *dst = img.row(int(y));
        for (uint32_t x = 0; x < width; ++x) {
            if (depth == 1) {
                palette.put(dst, int(x), channels, uint8_t((line[x / 8] >> (7 - x % 8)) & 1));
            } else if (depth == 8) {
                palette.put(dst, int(x), channels, line[x]);
            } else {
                const uint8_t *p = line.data() + x * (depth / 8) + (depth == 32 ? 1 : 0);
                const bool rgb = type == Rgb;
                dst[3 * x] = rgb ? p[2] : p[0];
                dst[3 * x + 1] = p[1];
                dst[3 * x + 2] = rgb ? p[0] : p[2];
            }
        }
    }
    out.swapContent(img);
    return true;
}

QByteArray RasCodec::encode(const Image &image)
{
    const int ch = image.channels();
    const size_t rowBytes = size_t(image.width()) * ch;
    const size_t lineBytes = (rowBytes + 1) & ~size_t(1);
    QByteArray out;
    out.reserve(qsizetype(32 + lineBytes * image.height()));
    put32(out, kMagic);
    put32(out, uint32_t(image.width()));
    put32(out, uint32_t(image.height()));
    put32(out, uint32_t(ch * 8));
    put32(out, uint32_t(lineBytes * image.height()));
    put32(out, Standard);
    put32(out, 0);
    put32(out, 0);
    for (int y = 0; y < image.height(); ++y) {
        out.append(reinterpret_cast<const char *>(image.row(y)), qsizetype(rowBytes));
        if (lineBytes != rowBytes)
            out.append('\0');
    }
    return out;
}

} // namespace ov
