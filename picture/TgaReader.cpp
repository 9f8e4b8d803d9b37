/*
 * Turns the bytes of a TGA picture into an image in two steps. header() tests the 18 fixed bytes
 * strictly, and decode() relies on those tests, so it must be given a header that passed them.
 * decode() walks the bytes once, front to back: identification, colour map, then pixels, plain or
 * in run-length packets. Bytes that run out on the way give a null image, never a partial one.
 */
#include "TgaReader.h"

#include "ByteReader.h"
#include "ColourTable.h"

namespace {

// Five bits a channel, red highest; the top bit of the value is ignored.
void expand16(uint16_t v, uint8_t rgb[3])
{
    const int r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
    // The upper three bits are repeated below, so that the full range is reached: 31 becomes 255,
    // 16 becomes 128 | 4 = 132 and 0 stays 0.
    rgb[0] = uint8_t((r << 3) | (r >> 2));
    rgb[1] = uint8_t((g << 3) | (g >> 2));
    rgb[2] = uint8_t((b << 3) | (b >> 2));
}

} // namespace

std::optional<TgaReader::Header> TgaReader::header(const uchar *d, size_t size)
{
    if (size < 18)
        return std::nullopt;
    const Header h{d[0], d[1], d[2], ByteReader::le16(d + 3), ByteReader::le16(d + 5), d[7],
                   ByteReader::le16(d + 12), ByteReader::le16(d + 14), d[16], d[17]};
    // Bit 3 marks run-length coding: types 9, 10 and 11 have the bases 1, 2 and 3.
    const int base = h.type & ~8;
    if (h.mapType > 1 || (h.type != base && h.type != base + 8) || base < 1 || base > 3)
        return std::nullopt;
    // Pixels are one-byte indexes, so the map must end within 256 entries: first 16 with length
    // 240 passes, 241 does not.
    if (base == 1 && (h.mapType != 1 || h.bits != 8 || h.mapLength == 0 || h.mapFirst + h.mapLength > 256))
        return std::nullopt;
    if (base == 2 && h.bits != 15 && h.bits != 16 && h.bits != 24 && h.bits != 32)
        return std::nullopt;
    if (base == 3 && h.bits != 8)
        return std::nullopt;
    // Tested for true-colour and grey pictures as well, since decode() steps over their map by its
    // entry size.
    if (h.mapType == 1 && h.mapEntryBits != 15 && h.mapEntryBits != 16 && h.mapEntryBits != 24
        && h.mapEntryBits != 32)
        return std::nullopt;
    if (h.width <= 0 || h.height <= 0 || (h.descriptor & 0xC0) != 0)
        return std::nullopt;
    return h;
}

qint64 TgaReader::mostBytes(const Header &h)
{
    const qint64 map = h.mapType == 1 ? qint64(h.mapLength) * ((h.mapEntryBits + 7) / 8) : 0;
    // Bits round up to whole bytes: 15 take 2, and a run-length pixel of 24 bits counts 3 + 1 = 4.
    const qint64 pixelBytes = (h.bits + 7) / 8 + ((h.type & 8) ? 1 : 0);
    return 18 + h.idLength + map + qint64(h.width) * h.height * pixelBytes;
}

QImage TgaReader::decode(const Header &h, const uchar *data, size_t size, std::stop_token stop)
{
    ByteReader in(data, size);
    in.skip(18);
    if (!in.skip(size_t(h.idLength)))
        return {};

    ColourTable palette;
    const int base = h.type & ~8;
    // A map lies before the pixels whatever the type, so it is read even where no pixel refers to
    // it.
    if (h.mapType == 1) {
        const int entryBytes = (h.mapEntryBits + 7) / 8;
        for (int i = 0; i < h.mapLength; ++i) {
            const uint8_t *e = in.take(size_t(entryBytes));
            if (!e)
                return {};
            const int index = h.mapFirst + i;
            // Possible only for types whose map header() does not limit. The entry's bytes are
            // already taken, which keeps the pixels' start right.
            if (index > 255)
                continue;
            uint8_t rgb[3];
            if (entryBytes == 2)
                expand16(ByteReader::le16(e), rgb);
            else
                rgb[0] = e[2], rgb[1] = e[1], rgb[2] = e[0];
            palette.set(index, rgb[0], rgb[1], rgb[2]);
        }
    }

    int channels = 3;
    if (base == 3 || (base == 1 && palette.isGrey(256)))
        channels = 1;
    // The low four descriptor bits count the alpha bits. When they are zero the fourth byte is
    // ignored and the picture is opaque.
    const bool useAlpha = h.bits == 32 && (h.descriptor & 0x0F) != 0;
    const int pixelBytes = (h.bits + 7) / 8;
    const bool rle = h.type & 8;
    // Run-length data can at most repeat one pixel 128 times per 2 to 5 bytes,
    // so a size far beyond what the file could hold is refused before allocating.
    const uint64_t pixels = uint64_t(h.width) * uint64_t(h.height);
    // Plain pixels have an exact length: 10 by 10 at 24 bits needs 300 bytes, and 299 are refused.
    if (!rle && pixels * uint64_t(pixelBytes) > in.remaining())
        return {};
    if (rle && pixels > uint64_t(in.remaining()) * 128)
        return {};
    QImage image = ColourTable::rows(h.width, h.height, channels);
    if (image.isNull())
        return {};

    const bool topFirst = h.descriptor & 0x20;
    const bool rightFirst = h.descriptor & 0x10;
    uint8_t pixel[4] = {};
    // Kept outside the row loop, because a packet may run on from one row into the next.
    int runLeft = 0;
    bool runRepeats = false;
    for (int row = 0; row < h.height; ++row) {
        if (stop.stop_requested())
            return {};
        uint8_t *dst = image.scanLine(topFirst ? row : h.height - 1 - row);
        for (int col = 0; col < h.width; ++col) {
            if (rle) {
                if (runLeft == 0) {
                    uint8_t packet;
                    if (!in.u8(packet))
                        return {};
                    // The low seven bits hold the length less one: 0x83 is one pixel repeated 4
                    // times, 0x03 is 4 pixels stored singly.
                    runLeft = (packet & 0x7F) + 1;
                    runRepeats = packet & 0x80;
                    // A repeated pixel is read once here and stays in `pixel` until its run ends.
                    if (runRepeats && !in.bytes(pixel, size_t(pixelBytes)))
                        return {};
                }
                if (!runRepeats && !in.bytes(pixel, size_t(pixelBytes)))
                    return {};
                --runLeft;
            } else if (!in.bytes(pixel, size_t(pixelBytes))) {
                return {};
            }
            const int x = rightFirst ? h.width - 1 - col : col;
            if (base == 1) {
                palette.put(dst, x, channels, pixel[0]);
            } else if (base == 3) {
                dst[x] = pixel[0];
            } else {
                uint8_t rgb[3];
                if (pixelBytes == 2)
                    expand16(ByteReader::le16(pixel), rgb);
                else
                    rgb[0] = pixel[2], rgb[1] = pixel[1], rgb[2] = pixel[0];
                if (useAlpha) {
                    // Laid over white, rounded to nearest: c = 0 with a = 128 gives (0 + 32385 +
                    // 127) / 255 = 127.
                    const int a = pixel[3];
                    for (uint8_t &c : rgb)
                        c = uint8_t((c * a + 255 * (255 - a) + 127) / 255);
                }
                dst[3 * x] = rgb[2];
                dst[3 * x + 1] = rgb[1];
                dst[3 * x + 2] = rgb[0];
            }
        }
    }
    return image;
}
