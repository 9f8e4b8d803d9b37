#include "TiffLayout.h"

#include "ByteReader.h"
#include "Saturated.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

namespace {

using saturated::plus;
using saturated::times;
constexpr qint64 kSaturated = saturated::kMost;
// Values read of the fields that size the picture, over all of them: a directory may list a
// strip per row of a tall picture, never this many.
constexpr quint64 kMostValueBytes = quint64(64) << 20;
// Entries of a directory read; the fields that matter come first, ordered by tag.
constexpr quint64 kMostEntries = 4096;
// Values of one field the pixels need besides those that size the picture (a colour map of 16-bit
// indexes takes 384 KB, JPEG tables a few hundred bytes): a longer one is left out.
constexpr quint64 kMostFieldBytes = quint64(1) << 20;

bool sizes(quint64 tag)
{
    return tag == 256 || tag == 257 || tag == 258 || tag == 273 || tag == 277 || tag == 278 || tag == 279
           || tag == 284 || tag == 322 || tag == 323 || tag == 324 || tag == 325;
}

qint64 clamped(quint64 value)
{
    return saturated::of(value);
}

// Bytes of `rows` rows of `width` pixels of `samples` samples of `bits` bits each.
qint64 rowsBytes(quint64 width, quint64 samples, quint64 bits, quint64 rows)
{
    const qint64 rowBits = times(times(clamped(width), clamped(samples)), clamped(bits));
    const qint64 rowBytes = rowBits == kSaturated ? kSaturated : (rowBits + 7) / 8;
    return times(rowBytes, clamped(rows));
}

quint64 valueOf(const uchar *d, int length, bool bigEndian)
{
    quint64 value = 0;
    for (int i = 0; i < length; ++i)
        value |= quint64(d[bigEndian ? i : length - 1 - i]) << (8 * (length - 1 - i));
    return value;
}

void putValue(char *d, quint64 value, int length, bool bigEndian)
{
    for (int i = 0; i < length; ++i)
        d[bigEndian ? length - 1 - i : i] = char(value >> (8 * i));
}

// Bytes of one value of a TIFF field type; 0 for an unknown type.
int typeWidth(quint64 type)
{
    switch (type) {
    case 1: case 2: case 6: case 7: return 1;  // BYTE, ASCII, SBYTE, UNDEFINED
    case 3: case 8: return 2;                  // SHORT, SSHORT
    case 4: case 9: case 11: case 13: return 4; // LONG, SLONG, FLOAT, IFD
    case 5: case 10: case 12: case 16: case 17: case 18: return 8; // RATIONAL, DOUBLE, LONG8, IFD8
    default: return 0;
    }
}

bool isInteger(quint64 type)
{
    return type == 1 || type == 3 || type == 4 || type == 6 || type == 8 || type == 9 || type == 16 || type == 17;
}

bool isSigned(quint64 type)
{
    return type == 6 || type == 8 || type == 9 || type == 17;
}

// All `length` bytes from `at`, or none.
QByteArray readAt(QIODevice &device, quint64 at, quint64 length)
{
    QByteArray bytes = ByteReader::fromDevice(device, at, length);
    return quint64(bytes.size()) == length ? bytes : QByteArray();
}

} // namespace

std::optional<TiffLayout> TiffLayout::read(QIODevice &device)
{
    const QByteArray head = readAt(device, 0, quint64(std::clamp<qint64>(device.size(), 0, 16)));
    if (head.size() < 8)
        return std::nullopt;
    const bool bigEndian = head.startsWith("MM");
    if (!bigEndian && !head.startsWith("II"))
        return std::nullopt;
    const auto *h = reinterpret_cast<const uchar *>(head.constData());
    const quint64 version = valueOf(h + 2, 2, bigEndian);
    const bool big = version == 43;
    if (version != 42 && !(big && head.size() >= 16 && valueOf(h + 4, 2, bigEndian) == 8))
        return std::nullopt;
    const int offsetWidth = big ? 8 : 4;
    const quint64 directory = valueOf(h + (big ? 8 : 4), offsetWidth, bigEndian);
    const int countWidth = big ? 8 : 2;
    const QByteArray countBytes = readAt(device, directory, quint64(countWidth));
    if (countBytes.isEmpty())
        return std::nullopt;
    const quint64 entries = valueOf(reinterpret_cast<const uchar *>(countBytes.constData()), countWidth, bigEndian);
    if (entries > kMostEntries)
        return std::nullopt;
    const quint64 entrySize = big ? 20 : 12;
    const QByteArray table = readAt(device, directory + quint64(countWidth), entries * entrySize);
    if (table.isEmpty() && entries > 0)
        return std::nullopt;

    TiffLayout layout;
    const quint64 directoryBytes = quint64(countWidth) + entries * entrySize + quint64(offsetWidth);
    layout.m_extent = clamped(directory + directoryBytes);
    layout.m_directoryAt = clamped(directory);
    // Zeros after the kept entries: no next directory, and padding where the others were.
    layout.m_keptDirectory = QByteArray(qsizetype(directoryBytes), '\0');
    quint64 keptEntries = 0;
    quint64 valueBytes = 0;
    // Strips' or tiles' offsets or byte counts given in a field not read here: their bytes may lie
    // anywhere in the file.
    bool placesUnread = false;
    // A field given twice counts with its largest value: the reckoning may only come out high.
    for (quint64 i = 0; i < entries; ++i) {
        const auto *e = reinterpret_cast<const uchar *>(table.constData()) + i * entrySize;
        const quint64 tag = valueOf(e, 2, bigEndian);
        const quint64 type = valueOf(e + 2, 2, bigEndian);
        const int width = typeWidth(type);
        const quint64 count = valueOf(e + 4, big ? 8 : 4, bigEndian);
        const bool places = tag == 273 || tag == 279 || tag == 324 || tag == 325;
        // An unknown type names no values the library reads.
        const quint64 fieldBytes = width == 0 ? 0 : quint64(times(clamped(count), width));
        if (!kept(tag, fieldBytes))
            continue;
        std::memcpy(layout.m_keptDirectory.data() + countWidth + keptEntries * entrySize, e, size_t(entrySize));
        ++keptEntries;
        if (count == 0)
            continue;
        if (width == 0 || count > quint64(1) << 30) {
            placesUnread = placesUnread || places;
            continue;
        }
        const quint64 length = count * quint64(width);
        const bool inlined = length <= quint64(offsetWidth);
        const quint64 dataAt = inlined ? 0 : valueOf(e + (big ? 12 : 8), offsetWidth, bigEndian);
        if (!inlined) {
            layout.m_extent = std::max(layout.m_extent, plus(clamped(dataAt), clamped(length)));
            // Read as they are stored, then kept at up to eight bytes a value.
            layout.m_fieldBytes = plus(layout.m_fieldBytes, plus(clamped(length), times(clamped(count), 8)));
        }
        if (!sizes(tag) || !isInteger(type) || count > quint64(1) << 20) {
            placesUnread = placesUnread || places;
            continue;
        }
        QByteArray values;
        if (inlined) {
            values = QByteArray(reinterpret_cast<const char *>(e + (big ? 12 : 8)), qsizetype(length));
        } else {
            valueBytes += length;
            if (valueBytes > kMostValueBytes)
                return std::nullopt;
            values = readAt(device, dataAt, length);
            if (values.isEmpty()) {
                placesUnread = placesUnread || places;
                continue;
            }
        }
        quint64 value = 0; // the largest of the field's values
        for (quint64 k = 0; k < count; ++k) {
            quint64 v = valueOf(reinterpret_cast<const uchar *>(values.constData()) + k * quint64(width), width,
                                bigEndian);
            if (isSigned(type) && (v >> (8 * width - 1)) != 0)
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
        case 273: case 324: layout.m_largestOffset = std::max(layout.m_largestOffset, value); break;
        case 279: case 325: layout.m_largestCount = std::max(layout.m_largestCount, value); break;
        default: break;
        }
    }
    putValue(layout.m_keptDirectory.data(), keptEntries, countWidth, bigEndian);
    // Paired or not, no strip or tile reaches past its largest offset plus the largest count;
    // without counts the library reckons them itself, up to the file's end; with offsets or
    // counts unread, they may reach it too.
    layout.m_extent = layout.m_largestCount == 0 || placesUnread
                          ? kSaturated
                          : std::max(layout.m_extent, plus(clamped(layout.m_largestOffset), clamped(layout.m_largestCount)));
    return layout;
}

qint64 TiffLayout::workingBytes() const
{
    const quint64 width = m_tiled ? m_tileWidth : m_width;
    // No rows per strip (or none given) is one strip of the whole height.
    const quint64 rows = m_tiled ? m_tileLength : m_rowsPerStrip == 0 ? m_height : std::min(m_rowsPerStrip, m_height);
    const qint64 together = rowsBytes(width, m_samplesPerPixel, m_bitsPerSample, rows);
    // Planes apart: one strip or tile of a plane is held for each of up to four planes.
    const qint64 decoded =
        m_separatePlanes ? std::max(together, times(rowsBytes(width, 1, m_bitsPerSample, rows), 4)) : together;
    return plus(plus(decoded, clamped(m_largestCount)), m_fieldBytes);
}

bool TiffLayout::kept(quint64 tag, quint64 bytes)
{
    // What the library needs to decode the pixels: size, samples and their order, compression and
    // its tables, photometric interpretation and colour map, strips or tiles, orientation, extra
    // samples, YCbCr and CIE L*a*b* conversion, old-style JPEG.
    static constexpr quint16 needed[] = {254, 256, 257, 258, 259, 262, 266, 273, 274, 277, 278, 279, 280,
                                         281, 284, 292, 293, 317, 318, 319, 320, 322, 323, 324, 325, 332,
                                         334, 338, 339, 340, 341, 347, 512, 513, 514, 515, 517, 518, 519,
                                         520, 521, 529, 530, 531, 532, 32995, 32996, 32997, 32998};
    if (!std::binary_search(std::begin(needed), std::end(needed), tag))
        return false;
    return sizes(tag) || bytes <= kMostFieldBytes;
}

QSize TiffLayout::size() const
{
    constexpr quint64 most = std::numeric_limits<int>::max();
    if (m_width == 0 || m_height == 0 || m_width > most || m_height > most)
        return {};
    return QSize(int(m_width), int(m_height));
}
