/*
 * Checks a PCX header and unpacks the picture into grey or colour rows. header() comes first:
 * decode() indexes its line buffer and the file's first 128 bytes without further checks, relying
 * on the limits set there. decode() chooses the colour table from the depth and plane count, then
 * pulls each row's bytes for all planes through one RunReader and turns them into pixels. Input
 * that ends early gives a null image, not a partial one.
 */
#include "PcxReader.h"

#include "ByteReader.h"
#include "ColourTable.h"

#include <vector>

namespace {

// Run-length stream; a run may continue into the next line.
class RunReader
{
public:
    RunReader(ByteReader &in, bool encoded) : m_in(in), m_encoded(encoded) {}
    bool next(uint8_t &v)
    {
        if (!m_encoded)
            return m_in.u8(v);
        // A new code is read only when the last run is used up. C5 07 gives the value 7 five
        // times; a byte below C0 stands for itself once. A run of zero is refused, since the
        // decrement below would take the count under zero.
        if (m_count == 0) {
            uint8_t b;
            if (!m_in.u8(b))
                return false;
            if ((b & 0xC0) == 0xC0) {
                m_count = b & 0x3F;
                if (m_count == 0 || !m_in.u8(m_value))
                    return false;
            } else {
                m_count = 1;
                m_value = b;
            }
        }
        --m_count;
        v = m_value;
        return true;
    }

private:
    ByteReader &m_in;
    bool m_encoded;
    // Copies of m_value still to give out. It outlives a row, so one reader must serve the whole
    // picture.
    int m_count = 0;
    uint8_t m_value = 0;
};

} // namespace

std::optional<PcxReader::Header> PcxReader::header(const uchar *d, size_t size)
{
    if (size < 128 || d[0] != 0x0A)
        return std::nullopt;
    // The corners are inclusive, hence the + 1 below: 0 to 639 is 640 pixels. A maximum below its
    // minimum gives a size of zero or less and is refused.
    const int xmin = ByteReader::le16(d + 4), ymin = ByteReader::le16(d + 6);
    const int xmax = ByteReader::le16(d + 8), ymax = ByteReader::le16(d + 10);
    const Header h{d[1], d[2], d[3], xmax - xmin + 1, ymax - ymin + 1, d[65], ByteReader::le16(d + 66)};
    if (h.version > 5 || h.version == 1 || h.encoding > 1 || h.width <= 0 || h.height <= 0)
        return std::nullopt;
    const bool known = (h.bits == 1 && (h.planes == 1 || h.planes == 3 || h.planes == 4))
                       || (h.bits == 4 && h.planes == 1) || (h.bits == 8 && h.planes >= 1 && h.planes <= 4);
    if (!known || h.planes == 2)
        return std::nullopt;
    // Rounded up to whole bytes: 10 pixels of 1 bit need 2. The lower bound below keeps every
    // pixel index in decode() inside its plane's part of the line.
    const int minLine = (h.width * h.bits + 7) / 8;
    // Lines may be padded, but not beyond reason.
    if (h.bytesPerLine < minLine || h.bytesPerLine > minLine + 64)
        return std::nullopt;
    return h;
}

qint64 PcxReader::mostBytes(const Header &h)
{
    // The 769 are the marker byte and 256 entries of three bytes. The cast makes the product
    // 64-bit: 320 bytes a line, one plane and 200 lines give 128 + 128000 + 769 = 128897.
    return 128 + 2 * qint64(h.bytesPerLine) * h.planes * h.height + 769;
}

QImage PcxReader::decode(const Header &h, const uchar *data, size_t size, std::stop_token stop)
{
    // Even fully run-length coded, each byte pair gives at most 63 bytes.
    const uint64_t coded = uint64_t(h.bytesPerLine) * uint64_t(h.planes) * uint64_t(h.height);
    // Refuses an impossible size before the image is allocated. The bound is loose; data that
    // passes it and still runs short fails in the row loop.
    if (coded > uint64_t(size) * 63)
        return {};

    ColourTable palette;
    // Stays 0 for 8-bit pictures of three or four planes, whose samples are the colours
    // themselves.
    int colours = 0;
    bool tableAtEnd = false;
    if (h.bits == 8 && h.planes == 1) {
        // 256-colour table at the end behind the byte 12; grey when absent.
        if (size >= 128 + 769 && data[size - 769] == 12) {
            tableAtEnd = true;
            const uint8_t *p = data + size - 768;
            for (int i = 0; i < 256; ++i)
                palette.set(i, p[3 * i], p[3 * i + 1], p[3 * i + 2]);
        } else {
            palette.greyRamp();
        }
        colours = 256;
    } else if (h.bits * h.planes <= 4) {
        // One bit in three planes gives 8 colours; one bit in four planes, or four bits in one,
        // gives 16.
        colours = 1 << (h.bits * h.planes);
        if (colours == 2) {
            palette.set(0, 0, 0, 0);
            palette.set(1, 255, 255, 255);
        } else {
            // The 48 bytes at offsets 16 to 63 lie inside the header, whose length was checked.
            for (int i = 0; i < 16; ++i)
                palette.set(i, data[16 + 3 * i], data[17 + 3 * i], data[18 + 3 * i]);
        }
    }
    const bool indexed = colours > 0;
    const int channels = (indexed && palette.isGrey(colours)) ? 1 : 3;
    QImage image = ColourTable::rows(h.width, h.height, channels);
    if (image.isNull())
        return {};

    ByteReader in(data, size);
    in.seek(128);
    RunReader runs(in, h.encoding == 1);
    // Holds one row of all planes, one after another: plane p starts at p * bytesPerLine.
    std::vector<uint8_t> line(size_t(h.bytesPerLine) * size_t(h.planes));
    for (int y = 0; y < h.height; ++y) {
        if (stop.stop_requested())
            return {};
        // Padding bytes are read too, or the next plane or row would start in the wrong place.
        for (uint8_t &b : line)
            if (!runs.next(b))
                return {};
        uint8_t *dst = image.scanLine(y);
        for (int x = 0; x < h.width; ++x) {
            if (h.bits == 8 && h.planes == 1) {
                palette.put(dst, x, channels, line[size_t(x)]);
            } else if (h.bits == 8) {
                // Planes red, green, blue (a fourth, alpha, is ignored).
                const uint8_t r = line[size_t(x)], g = line[size_t(h.bytesPerLine + x)],
                              b = line[size_t(2 * h.bytesPerLine + x)];
                if (h.planes >= 3) {
                    dst[3 * x] = b, dst[3 * x + 1] = g, dst[3 * x + 2] = r;
                } else {
                    palette.put(dst, x, channels, r);
                }
            } else if (h.bits == 4) {
                // The left pixel is in the high half: 0x3A gives 3 for even x and 10 for odd x.
                const uint8_t v = line[size_t(x / 2)];
                palette.put(dst, x, channels, uint8_t((x & 1) ? (v & 15) : (v >> 4)));
            } else {
                int index = 0;
                // Each plane gives one bit of the index, plane 0 the lowest, leftmost pixel in the
                // top bit. For x = 10 that is byte 1 shifted by 5; set in planes 0 and 2 only, it
                // gives index 5.
                for (int p = 0; p < h.planes; ++p)
                    index |= ((line[size_t(p * h.bytesPerLine + x / 8)] >> (7 - x % 8)) & 1) << p;
                if (h.planes == 3) // 8 colours from the header palette
                    index &= 7;
                palette.put(dst, x, channels, uint8_t(index));
            }
        }
    }
    // Bytes left over that are not the colour table: the table was cut off.
    if (h.bits == 8 && h.planes == 1 && !tableAtEnd && in.remaining() > 0)
        return {};
    return image;
}
