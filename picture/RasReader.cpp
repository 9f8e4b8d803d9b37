#include "RasReader.h"

#include "ByteReader.h"
#include "ColourTable.h"
#include "Saturated.h"

#include <vector>

namespace {

constexpr uint32_t kMagic = 0x59a66a95;
enum { Old = 0, Standard = 1, ByteEncoded = 2, Rgb = 3 };
// The longest side the reader takes.
constexpr quint32 kMaxSide = 65535;

qint64 lineBytes(const RasReader::Header &h)
{
    return (qint64(h.width) * h.depth + 15) / 16 * 2;
}

} // namespace

std::optional<RasReader::Header> RasReader::header(const uchar *d, size_t size)
{
    if (size < 32 || ByteReader::be32(d) != kMagic)
        return std::nullopt;
    const Header h{ByteReader::be32(d + 4),  ByteReader::be32(d + 8),  ByteReader::be32(d + 12),
                   ByteReader::be32(d + 20), ByteReader::be32(d + 24), ByteReader::be32(d + 28)};
    if (h.type > Rgb || h.mapType > 2)
        return std::nullopt;
    if (h.depth != 1 && h.depth != 8 && h.depth != 24 && h.depth != 32)
        return std::nullopt;
    return h;
}

qint64 RasReader::mostBytes(const Header &h)
{
    return saturated::plus(32 + qint64(h.mapLength), saturated::times(2 * lineBytes(h), h.height));
}

QImage RasReader::decode(const Header &h, const uchar *data, size_t size, std::stop_token stop)
{
    if (h.width == 0 || h.height == 0 || h.width > kMaxSide || h.height > kMaxSide)
        return {};
    ByteReader in(data, size);
    in.seek(32);
    if (h.mapLength > in.remaining())
        return {};

    ColourTable palette;
    int colours = 0;
    if (h.mapType == 1 && h.mapLength > 0) {
        if (h.mapLength % 3 != 0 || h.mapLength > 768)
            return {};
        colours = int(h.mapLength / 3);
        const uint8_t *m = in.take(h.mapLength);
        for (int i = 0; i < colours; ++i)
            palette.set(i, m[i], m[colours + i], m[2 * colours + i]);
    } else {
        in.skip(h.mapLength);
        if (h.depth == 1) { // no map: 0 white, 1 black
            palette.set(0, 255, 255, 255);
            palette.set(1, 0, 0, 0);
        } else {
            palette.greyRamp();
        }
        colours = h.depth == 1 ? 2 : 256;
    }

    const size_t line = size_t(lineBytes(h));
    const uint64_t total = uint64_t(line) * h.height;
    // Byte encoding gives at most 256 bytes per 3 coded bytes.
    if (h.type == ByteEncoded ? total > uint64_t(in.remaining()) * 86 : total > in.remaining())
        return {};
    const int channels = h.depth <= 8 && palette.isGrey(colours) ? 1 : 3;
    QImage image = ColourTable::rows(int(h.width), int(h.height), channels);
    if (image.isNull())
        return {};

    std::vector<uint8_t> row(line);
    int runLeft = 0;
    uint8_t runValue = 0;
    for (uint32_t y = 0; y < h.height; ++y) {
        if (stop.stop_requested())
            return {};
        if (h.type == ByteEncoded) {
            for (uint8_t &b : row) {
                if (runLeft == 0) {
                    uint8_t v;
                    if (!in.u8(v))
                        return {};
                    if (v != 0x80) {
                        runLeft = 1, runValue = v;
                    } else {
                        uint8_t n;
                        if (!in.u8(n))
                            return {};
                        if (n == 0)
                            runLeft = 1, runValue = 0x80;
                        else if (!in.u8(runValue))
                            return {};
                        else
                            runLeft = n + 1;
                    }
                }
                --runLeft;
                b = runValue;
            }
        } else if (!in.bytes(row.data(), line)) {
            return {};
        }
        uint8_t *dst = image.scanLine(int(y));
        for (uint32_t x = 0; x < h.width; ++x) {
            if (h.depth == 1) {
                palette.put(dst, int(x), channels, uint8_t((row[x / 8] >> (7 - x % 8)) & 1));
            } else if (h.depth == 8) {
                palette.put(dst, int(x), channels, row[x]);
            } else {
                const uint8_t *p = row.data() + x * (h.depth / 8) + (h.depth == 32 ? 1 : 0);
                const bool rgb = h.type == Rgb;
                dst[3 * x] = rgb ? p[2] : p[0];
                dst[3 * x + 1] = p[1];
                dst[3 * x + 2] = rgb ? p[0] : p[2];
            }
        }
    }
    return image;
}
