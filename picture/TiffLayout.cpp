#include "TiffLayout.h"

#include <algorithm>
#include <limits>

namespace {

constexpr qint64 kSaturated = std::numeric_limits<qint64>::max();

qint64 times(qint64 a, qint64 b)
{
    qint64 product = 0;
    return __builtin_mul_overflow(a, b, &product) ? kSaturated : product;
}

qint64 clamped(quint64 value)
{
    return value > quint64(kSaturated) ? kSaturated : qint64(value);
}

// Bytes of `rows` rows of `width` pixels of `samples` samples of `bits` bits each.
qint64 rowsBytes(quint64 width, quint64 samples, quint64 bits, quint64 rows)
{
    const qint64 rowBits = times(times(clamped(width), clamped(samples)), clamped(bits));
    const qint64 rowBytes = rowBits == kSaturated ? kSaturated : (rowBits + 7) / 8;
    return times(rowBytes, clamped(rows));
}

class Reader
{
public:
    Reader(const QByteArray &bytes, bool bigEndian) : m_bytes(bytes), m_bigEndian(bigEndian) {}

    bool has(quint64 offset, quint64 length) const
    {
        const auto size = quint64(m_bytes.size());
        return offset <= size && length <= size - offset;
    }

    quint64 unsignedAt(quint64 offset, int length) const
    {
        const auto *d = reinterpret_cast<const uchar *>(m_bytes.constData()) + offset;
        quint64 value = 0;
        for (int i = 0; i < length; ++i)
            value |= quint64(d[m_bigEndian ? i : length - 1 - i]) << (8 * (length - 1 - i));
        return value;
    }

private:
    const QByteArray &m_bytes;
    bool m_bigEndian;
};

// Width of one value of a TIFF integer field type, and whether it is signed; 0 for the others.
int integerWidth(quint64 type, bool &isSigned)
{
    isSigned = type == 6 || type == 8 || type == 9 || type == 17;
    switch (type) {
    case 1: case 6: return 1;   // BYTE, SBYTE
    case 3: case 8: return 2;   // SHORT, SSHORT
    case 4: case 9: return 4;   // LONG, SLONG
    case 16: case 17: return 8; // LONG8, SLONG8
    default: return 0;
    }
}

} // namespace

std::optional<TiffLayout> TiffLayout::read(const QByteArray &bytes)
{
    if (bytes.size() < 8)
        return std::nullopt;
    const bool bigEndian = bytes.startsWith("MM");
    if (!bigEndian && !bytes.startsWith("II"))
        return std::nullopt;
    const Reader in(bytes, bigEndian);
    const quint64 version = in.unsignedAt(2, 2);
    const bool big = version == 43;
    if (version != 42 && !(big && bytes.size() >= 16 && in.unsignedAt(4, 2) == 8))
        return std::nullopt;
    const int offsetWidth = big ? 8 : 4;
    const quint64 directory = in.unsignedAt(big ? 8 : 4, offsetWidth);
    const int countWidth = big ? 8 : 2;
    if (!in.has(directory, quint64(countWidth)))
        return std::nullopt;
    const quint64 entries = in.unsignedAt(directory, countWidth);
    const quint64 entrySize = big ? 20 : 12;

    TiffLayout layout;
    // A field given twice counts with its largest value: the reckoning may only come out high.
    for (quint64 i = 0; i < entries; ++i) {
        const quint64 at = directory + quint64(countWidth) + i * entrySize;
        if (!in.has(at, entrySize))
            break;
        const quint64 tag = in.unsignedAt(at, 2);
        bool isSigned = false;
        const int width = integerWidth(in.unsignedAt(at + 2, 2), isSigned);
        const quint64 count = in.unsignedAt(at + 4, big ? 8 : 4);
        if (width == 0 || count == 0 || count > quint64(1) << 20)
            continue;
        const quint64 valueAt = at + (big ? 12 : 8);
        const quint64 dataAt = count * quint64(width) <= quint64(offsetWidth) ? valueAt
                                                                             : in.unsignedAt(valueAt, offsetWidth);
        if (!in.has(dataAt, count * quint64(width)))
            continue;
        quint64 value = 0; // the largest of the field's values
        for (quint64 k = 0; k < count; ++k) {
            quint64 v = in.unsignedAt(dataAt + k * quint64(width), width);
            if (isSigned && (v >> (8 * width - 1)) != 0)
                v = 0; // negative: the library refuses it
            value = std::max(value, v);
        }
        switch (tag) {
        case 256: layout.m_width = std::max(layout.m_width, value); break;
        case 257: layout.m_height = std::max(layout.m_height, value); break;
        case 258: layout.m_bitsPerSample = std::max(layout.m_bitsPerSample, value); break;
        case 277: layout.m_samplesPerPixel = std::max(layout.m_samplesPerPixel, value); break;
        case 278: layout.m_rowsPerStrip = std::max(layout.m_rowsPerStrip, value); break;
        case 284: layout.m_separatePlanes = layout.m_separatePlanes || value == 2; break;
        case 322: layout.m_tileWidth = std::max(layout.m_tileWidth, value); layout.m_tiled = true; break;
        case 323: layout.m_tileLength = std::max(layout.m_tileLength, value); layout.m_tiled = true; break;
        default: break;
        }
    }
    return layout;
}

qint64 TiffLayout::workingBytes() const
{
    const quint64 width = m_tiled ? m_tileWidth : m_width;
    // No rows per strip (or none given) is one strip of the whole height.
    const quint64 rows = m_tiled ? m_tileLength : m_rowsPerStrip == 0 ? m_height : std::min(m_rowsPerStrip, m_height);
    const qint64 together = rowsBytes(width, m_samplesPerPixel, m_bitsPerSample, rows);
    if (!m_separatePlanes)
        return together;
    // Planes apart: one strip or tile of a plane is held for each of up to four planes.
    return std::max(together, times(rowsBytes(width, 1, m_bitsPerSample, rows), 4));
}
