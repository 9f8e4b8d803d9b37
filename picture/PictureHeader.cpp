#include "PictureHeader.h"

#include "ByteOverlay.h"
#include "ByteReader.h"
#include "PcxReader.h"
#include "PngChunkFilter.h"
#include "RasReader.h"
#include "Saturated.h"
#include "TgaReader.h"
#include "TiffLayout.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

namespace {

using saturated::plus;
using saturated::times;

// A frame header, a first image or the segments before them lie within this much of the start;
// past it the file is refused rather than walked byte after byte.
constexpr qint64 kHeaderReach = qint64(16) << 20;
constexpr int kMostSegments = 1 << 16;
// What a file keeps beside its pixels (metadata, colour profiles, thumbnails), read past them.
constexpr qint64 kBesideThePixels = qint64(16) << 20;
constexpr qint64 kMostSide = std::numeric_limits<int>::max();
// Bytes between two JPEG segments (a segment's wrong length, padding) skipped to the next marker.
constexpr qint64 kMostStrayBytes = 64 * 1024;

QByteArray readAt(QIODevice &device, qint64 at, qint64 length)
{
    return at < 0 || length < 0 ? QByteArray() : ByteReader::fromDevice(device, quint64(at), quint64(length));
}

const uchar *bytesOf(const QByteArray &bytes)
{
    return reinterpret_cast<const uchar *>(bytes.constData());
}

// The bytes from one place on, read a piece at a time and never past an end.
class Walk
{
public:
    // Read in pieces of `piece` bytes.
    Walk(QIODevice &device, qint64 at, qint64 end, qint64 piece = 64 * 1024)
        : m_device(device), m_pos(at), m_end(end), m_piece(piece)
    {
    }

    qint64 pos() const { return m_pos; }
    // A read or a skip wanted bytes past the end.
    bool ranOut() const { return m_ranOut; }
    bool u8(uint8_t &value)
    {
        if (m_pos >= m_end) {
            m_ranOut = true;
            return false;
        }
        if (m_pos < m_bufferAt || m_pos >= m_bufferAt + m_buffer.size()) {
            m_bufferAt = m_pos;
            m_buffer = readAt(m_device, m_pos, std::min(m_piece, m_end - m_pos));
            if (m_buffer.isEmpty())
                return false;
        }
        value = uint8_t(m_buffer[qsizetype(m_pos - m_bufferAt)]);
        ++m_pos;
        return true;
    }
    bool le16(int &value)
    {
        uint8_t lo = 0, hi = 0;
        if (!u8(lo) || !u8(hi))
            return false;
        value = lo | hi << 8;
        return true;
    }
    bool skip(qint64 length)
    {
        if (length > m_end - m_pos) {
            m_ranOut = true;
            return false;
        }
        m_pos += length;
        return true;
    }

private:
    QIODevice &m_device;
    qint64 m_pos;
    qint64 m_end;
    qint64 m_piece;
    QByteArray m_buffer;
    qint64 m_bufferAt = 0;
    bool m_ranOut = false;
};

// GIF data sub-blocks from the walk's place; true when their end mark is reached.
bool skipSubBlocks(Walk &in)
{
    for (uint8_t length = 0;;) {
        if (!in.u8(length))
            return false;
        if (length == 0)
            return true;
        if (!in.skip(length))
            return false;
    }
}

// Run-length BMP data (RLE8 = 1, RLE4 = 2) is whole when it reaches its end mark or its last
// row before the bytes end.
bool runLengthWhole(Walk &in, qint64 height, int compression)
{
    qint64 row = 0;
    uint8_t count = 0, code = 0;
    while (row < height) {
        if (!in.u8(count) || !in.u8(code))
            return false;
        if (count > 0)
            continue; // a run
        if (code == 0) {
            ++row;
        } else if (code == 1) {
            return true;
        } else if (code == 2) {
            uint8_t dx = 0, dy = 0;
            if (!in.u8(dx) || !in.u8(dy))
                return false;
            row += dy;
        } else {
            const qint64 literal = compression == 1 ? code : (code + 1) / 2;
            if (!in.skip(literal + (literal & 1)))
                return false;
        }
    }
    return true;
}

bool isFrameHeader(uchar marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Where the next JPEG marker starts from `at` on, within kMostStrayBytes and the header's reach:
// a 0xFF followed, past any fill bytes, by another byte than 0x00 (which makes 0xFF a data byte).
// libjpeg skips what lies before it with a warning. Read in small pieces: a file of a stray byte
// before each of its many segments is not read again and again in large ones.
std::optional<qint64> nextMarker(QIODevice &device, qint64 at)
{
    Walk in(device, at, std::min({plus(at, kMostStrayBytes), kHeaderReach, device.size()}), 512);
    for (uint8_t c = 0; in.u8(c);) {
        if (c != 0xFF)
            continue;
        do {
            if (!in.u8(c))
                return std::nullopt;
        } while (c == 0xFF);
        if (c != 0x00)
            return in.pos() - 2; // the last fill byte begins the marker
    }
    return std::nullopt;
}

} // namespace

PictureHeader::Format PictureHeader::sniff(const uchar *d, size_t n)
{
    const auto starts = [&](const char *sig, size_t len) { return n >= len && std::memcmp(d, sig, len) == 0; };
    if (starts("\xFF\xD8\xFF", 3))
        return Format::Jpeg;
    if (starts("\x89PNG\r\n\x1A\n", 8))
        return Format::Png;
    if (starts("BM", 2))
        return Format::Bmp;
    if (starts("II*\0", 4) || starts("MM\0*", 4) || starts("II+\0", 4) || starts("MM\0+", 4))
        return Format::Tiff;
    if (starts("GIF87a", 6) || starts("GIF89a", 6))
        return Format::Gif;
    if (starts("\x59\xA6\x6A\x95", 4))
        return Format::Ras;
    if (PcxReader::header(d, n))
        return Format::Pcx;
    if (TgaReader::header(d, n))
        return Format::Tga;
    return Format::Unknown;
}

const char *PictureHeader::suffix(Format format)
{
    switch (format) {
    case Format::Jpeg: return "jpg";
    case Format::Png: return "png";
    case Format::Bmp: return "bmp";
    case Format::Tiff: return "tif";
    case Format::Gif: return "gif";
    case Format::Pcx: return "pcx";
    case Format::Ras: return "ras";
    case Format::Tga: return "tga";
    default: return nullptr;
    }
}

PictureHeader PictureHeader::read(QIODevice &device, bool checkWhole)
{
    PictureHeader header;
    const QByteArray head = readAt(device, 0, 128);
    header.m_format = sniff(bytesOf(head), size_t(head.size()));
    switch (header.m_format) {
    case Format::Jpeg: header.readJpeg(device); break;
    case Format::Png: header.readPng(device); break;
    case Format::Bmp: header.readBmp(device, checkWhole); break;
    case Format::Gif: header.readGif(device, checkWhole); break;
    case Format::Tiff: header.readTiff(device); break;
    case Format::Pcx: case Format::Ras: case Format::Tga: header.readRaw(device, head); break;
    case Format::Unknown: header.m_why = QStringLiteral("not a picture in a format the programs read"); break;
    }
    return header;
}

void PictureHeader::setSize(qint64 width, qint64 height)
{
    if (width <= 0 || height <= 0 || width > kMostSide || height > kMostSide)
        refuse(QStringLiteral("its header gives no size a picture may have (%1 x %2)").arg(width).arg(height));
    else
        m_size = QSize(int(width), int(height));
}

void PictureHeader::readJpeg(QIODevice &device)
{
    qint64 at = 2;
    for (int segments = 0; segments < kMostSegments && at < kHeaderReach; ++segments) {
        const QByteArray m = readAt(device, at, 10);
        if (m.size() < 2)
            return damage(QStringLiteral("no frame header where its markers end"));
        if (uchar(m[0]) != 0xFF || uchar(m[1]) == 0x00) {
            const std::optional<qint64> next = nextMarker(device, at);
            if (!next)
                return damage(QStringLiteral("no frame header where its markers end"));
            at = *next;
            continue;
        }
        const uchar marker = uchar(m[1]);
        if (marker == 0xFF) { // fill
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA || m.size() < 4)
            return damage(QStringLiteral("no frame header before its data"));
        if (isFrameHeader(marker)) {
            if (m.size() < 10)
                return damage(QStringLiteral("its frame header is cut short"));
            const auto *d = bytesOf(m);
            const qint64 width = ByteReader::be16(d + 7), height = ByteReader::be16(d + 5), components = d[9];
            setSize(width, height);
            // The coded data of every scan is within a few times the pixels' own bytes.
            m_mostBytes = plus(at, plus(times(4, times(times(width, height), std::max<qint64>(components, 1))),
                                        kBesideThePixels));
            return;
        }
        at += 2 + ByteReader::be16(bytesOf(m) + 2);
    }
    refuse(QStringLiteral("no frame header within its first %1 segments or %2 MB")
               .arg(kMostSegments)
               .arg(kHeaderReach >> 20));
}

void PictureHeader::readPng(QIODevice &device)
{
    const QByteArray h = readAt(device, 0, 33);
    const auto *d = bytesOf(h);
    if (h.size() < 33 || ByteReader::be32(d + 8) != 13 || std::memcmp(d + 12, "IHDR", 4) != 0)
        return damage(QStringLiteral("no header chunk first"));
    const qint64 width = ByteReader::be32(d + 16), height = ByteReader::be32(d + 20);
    const int depth = d[24], colourType = d[25];
    int samples = 0;
    switch (colourType) {
    case 0: case 3: samples = 1; break;
    case 2: samples = 3; break;
    case 4: samples = 2; break;
    case 6: samples = 4; break;
    default: return damage(QStringLiteral("colour type %1").arg(colourType));
    }
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16)
        return damage(QStringLiteral("bit depth %1").arg(depth));
    setSize(width, height);
    // 16-bit samples decode into 64 bits a pixel, then into 32 beside them.
    m_bitsPerPixel = depth == 16 ? 96 : 32;
    // A filter byte and the samples of each row, twice for the passes of an interlaced picture;
    // deflate adds next to nothing to them.
    const qint64 rows = times(height, plus(1, (times(times(width, samples), depth) + 7) / 8));
    m_mostBytes = plus(33, plus(times(4, rows), kBesideThePixels));
}

void PictureHeader::readBmp(QIODevice &device, bool checkWhole)
{
    const QByteArray h = readAt(device, 0, 54);
    const auto *d = bytesOf(h);
    if (h.size() < 26)
        return damage(QStringLiteral("its headers are cut short"));
    const qint64 offBits = ByteReader::le32(d + 10);
    const quint32 infoSize = ByteReader::le32(d + 14);
    qint64 width = 0, height = 0, bits = 0, compression = 0;
    if (infoSize == 12) {
        width = qint16(ByteReader::le16(d + 18));
        height = qint16(ByteReader::le16(d + 20));
        bits = ByteReader::le16(d + 24);
    } else if (infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 64 || infoSize == 108
               || infoSize == 124) {
        if (h.size() < 34)
            return damage(QStringLiteral("its headers are cut short"));
        width = qint32(ByteReader::le32(d + 18));
        height = qint32(ByteReader::le32(d + 22));
        bits = ByteReader::le16(d + 28);
        compression = ByteReader::le32(d + 30);
    } else {
        return damage(QStringLiteral("an information header of %1 bytes").arg(infoSize));
    }
    if (compression == 4 || compression == 5)
        return unsupport(QStringLiteral("it holds a %1 picture").arg(compression == 4 ? "JPEG" : "PNG"));
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return damage(QStringLiteral("%1 bits a pixel").arg(bits));
    // A negative height is a picture stored top row first.
    if (height == std::numeric_limits<qint32>::min())
        height = 0;
    setSize(width, std::abs(height));
    if (!readable())
        return;
    height = std::abs(height);
    const bool runLength = compression == 1 || compression == 2;
    // Run-length data takes at most two bytes a pixel (a run of one), four where a move skips
    // one, and two more at each row's end.
    const qint64 pixelBytes = runLength ? plus(times(4, times(width, height)), times(2, height) + 2)
                                        : times(((times(width, bits) + 31) / 32) * 4, height);
    m_mostBytes = plus(offBits, plus(pixelBytes, 64 * 1024));
    if (!checkWhole)
        return;
    const qint64 available = device.size();
    if (runLength) {
        Walk in(device, offBits, std::min(available, m_mostBytes));
        m_whole = runLengthWhole(in, height, int(compression));
    } else if (compression == 0 || compression == 3 || compression == 6) {
        m_whole = plus(offBits, pixelBytes) <= available;
    }
}

void PictureHeader::readGif(QIODevice &device, bool checkWhole)
{
    const QByteArray h = readAt(device, 0, 13);
    if (h.size() < 13)
        return damage(QStringLiteral("its screen descriptor is cut short"));
    const auto *d = bytesOf(h);
    const qint64 screenWidth = ByteReader::le16(d + 6), screenHeight = ByteReader::le16(d + 8);
    const qint64 globalTable = (d[10] & 0x80) ? 3 << ((d[10] & 7) + 1) : 0;
    // Walked no further than the reach, however long one extension's sub-blocks run.
    const qint64 reach = std::min(device.size(), kHeaderReach);
    Walk in(device, 13 + globalTable, reach);
    const auto noImage = [&](const QString &why) {
        if (in.ranOut() && reach < device.size())
            refuse(QStringLiteral("no image within its first %1 MB").arg(kHeaderReach >> 20));
        else
            damage(why);
    };
    // Extensions up to the first image, which is the picture shown: the reader composes that one
    // frame onto the whole screen (and keeps a copy of it), whatever number follow it.
    for (uint8_t block = 0;;) {
        if (!in.u8(block))
            return noImage(QStringLiteral("no image in it"));
        if (block == 0x21) {
            uint8_t label = 0;
            if (!in.u8(label) || !skipSubBlocks(in))
                return noImage(QStringLiteral("no image in it"));
            continue;
        }
        if (block != 0x2C)
            return damage(QStringLiteral("no image in it"));
        int left = 0, top = 0, width = 0, height = 0;
        uint8_t flags = 0, codeSize = 0;
        if (!in.le16(left) || !in.le16(top) || !in.le16(width) || !in.le16(height) || !in.u8(flags))
            return noImage(QStringLiteral("its image descriptor is cut short"));
        const qint64 localTable = (flags & 0x80) ? 3 << ((flags & 7) + 1) : 0;
        // The frame lies on the screen; one reaching past it makes the screen as large.
        setSize(std::max<qint64>(screenWidth, left + width), std::max<qint64>(screenHeight, top + height));
        m_bitsPerPixel = 64;
        // Codes of at most 12 bits a pixel, in sub-blocks of 255 bytes; the reader reads ahead
        // a little past them.
        const qint64 data = in.pos() + localTable + 1;
        m_mostBytes = plus(data, plus(times(2, times(width, height)), 64 * 1024));
        if (checkWhole) {
            Walk frame(device, data - 1, std::min(device.size(), m_mostBytes));
            m_whole = frame.u8(codeSize) && skipSubBlocks(frame);
        }
        return;
    }
}

void PictureHeader::readTiff(QIODevice &device)
{
    const std::optional<TiffLayout> layout = TiffLayout::read(device);
    if (!layout)
        return damage(QStringLiteral("its first directory cannot be read"));
    const QSize size = layout->size();
    setSize(size.width(), size.height());
    m_bitsPerPixel = layout->bitsPerSample() > 8 ? 96 : 32;
    m_workingBytes = layout->workingBytes();
    m_mostBytes = plus(layout->extent(), 64 * 1024);
    m_keptDirectory = layout->keptDirectory();
    m_directoryAt = layout->directoryAt();
}

std::unique_ptr<StreamRewrite> PictureHeader::besidePixelsLeftOut() const
{
    // JPEG is read by our own decoder, which keeps none of its segments but one EXIF block; GIF's
    // and BMP's readers read past what they do not use; PCX, Sun raster and TGA are ours.
    if (m_format == Format::Png)
        return std::make_unique<PngChunkFilter>();
    if (m_format == Format::Tiff && !m_keptDirectory.isEmpty())
        return std::make_unique<ByteOverlay>(m_directoryAt, m_keptDirectory);
    return nullptr;
}

void PictureHeader::readRaw(QIODevice &device, const QByteArray &head)
{
    const auto *d = bytesOf(head);
    const size_t n = size_t(head.size());
    qint64 width = 0, height = 0;
    if (m_format == Format::Pcx) {
        const std::optional<PcxReader::Header> h = PcxReader::header(d, n);
        if (!h)
            return damage(QStringLiteral("a PCX header of no form it reads"));
        width = h->width, height = h->height, m_mostBytes = PcxReader::mostBytes(*h);
    } else if (m_format == Format::Tga) {
        const std::optional<TgaReader::Header> h = TgaReader::header(d, n);
        if (!h)
            return damage(QStringLiteral("a TGA header of no form it reads"));
        width = h->width, height = h->height, m_mostBytes = TgaReader::mostBytes(*h);
    } else if (const std::optional<RasReader::Header> h = RasReader::header(d, n)) {
        width = h->width, height = h->height, m_mostBytes = RasReader::mostBytes(*h);
    } else {
        return damage(QStringLiteral("a Sun raster header of no form it reads"));
    }
    setSize(width, height);
    // Decoded from their bytes in memory into one or three bytes a pixel, then converted to the
    // form asked for.
    m_bitsPerPixel = 64;
    m_workingBytes = std::min(m_mostBytes, device.size());
}
