#include "ImageFile.h"

#include "ByteReader.h"
#include "FreshFile.h"
#include "GifEncoder.h"
#include "PictureDecoder.h"
#include "PcxCodec.h"
#include "QtImageBridge.h"
#include "RasCodec.h"
#include "TgaCodec.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <mutex>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ov {
namespace {

const char *qtFormatName(FileFormat f)
{
    switch (f) {
    case FileFormat::Jpg: return "jpg";
    case FileFormat::Bmp: return "bmp";
    case FileFormat::Png: return "png";
    case FileFormat::Tif: return "tif";
    case FileFormat::Gif: return "gif";
    default: return nullptr;
    }
}

// Qt finds and loads its format plugins lazily on first use. Doing that once,
// before any two threads can get there together, keeps the plugin loader's
// set-up out of every later call.
void loadQtFormatsOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const char *format : {"jpg", "bmp", "png", "tif", "gif", "tga", "pcx", "ras"}) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadWrite);
            QImageReader(&buffer, format).canRead();
            QImageWriter(&buffer, format).canWrite();
        }
        QImageReader::supportedImageFormats();
        QImageWriter::supportedImageFormats();
    });
}

// Through the program's one bounded decoder, at full size (the library's images are edited and
// saved), turned as the file's orientation says.
bool decodeBounded(const QByteArray &bytes, FileFormat f, Image &out)
{
    loadQtFormatsOnce();
    PictureDecoder::Options options;
    options.autoTransform = true;
    options.colourFormat = QImage::Format_BGR888;
    const PictureDecoder::Result result = PictureDecoder::decode(bytes, options);
    // Qt expands GIF's colour table; a grey table still means a grey picture.
    return result.ok() && imageFromQImage(result.image, out, f == FileFormat::Gif);
}

// Run-length BMP data (RLE8 = 1, RLE4 = 2) is whole when it reaches its end
// mark or its last row before the file ends.
bool runLengthComplete(const uint8_t *d, qsizetype n, uint32_t offBits, int64_t height, int64_t compression)
{
    ByteReader in(d, size_t(n));
    if (!in.seek(offBits))
        return false;
    int64_t row = 0;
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
            const size_t literal = compression == 1 ? code : (size_t(code) + 1) / 2;
            if (!in.skip(literal + (literal & 1)))
                return false;
        }
    }
    return true;
}

// Qt's decoders return what they got of a cut-off JPEG, BMP or GIF; such files are refused.
bool looksComplete(FileFormat f, const QByteArray &bytes)
{
    const auto *d = reinterpret_cast<const uint8_t *>(bytes.constData());
    const qsizetype n = bytes.size();
    switch (f) {
    case FileFormat::Jpg: {
        // Entropy-coded data never holds FF D9, so the end marker must follow the last scan.
        const qsizetype sos = bytes.lastIndexOf(QByteArrayView("\xFF\xDA", 2));
        return sos > 0 && bytes.indexOf(QByteArrayView("\xFF\xD9", 2), sos) > sos;
    }
    case FileFormat::Gif: {
        qsizetype end = n;
        while (end > 0 && d[end - 1] == 0)
            --end;
        return end > 13 && d[end - 1] == 0x3B;
    }
    case FileFormat::Bmp: {
        if (n < 26)
            return false;
        const uint32_t offBits = uint32_t(d[10] | d[11] << 8 | d[12] << 16) | uint32_t(d[13]) << 24;
        const uint32_t infoSize = uint32_t(d[14] | d[15] << 8 | d[16] << 16) | uint32_t(d[17]) << 24;
        int64_t w, h, bits, compression = 0;
        if (infoSize == 12) {
            w = d[18] | d[19] << 8;
            h = d[20] | d[21] << 8;
            bits = d[24] | d[25] << 8;
        } else if (infoSize >= 40 && n >= 34) {
            w = int32_t(uint32_t(d[18] | d[19] << 8 | d[20] << 16) | uint32_t(d[21]) << 24);
            h = int32_t(uint32_t(d[22] | d[23] << 8 | d[24] << 16) | uint32_t(d[25]) << 24);
            bits = d[28] | d[29] << 8;
            compression = int32_t(uint32_t(d[30] | d[31] << 8 | d[32] << 16) | uint32_t(d[33]) << 24);
        } else {
            return true; // other forms: Qt's own checks
        }
        // Beyond these no picture is taken anyway, and the sums below stay in range.
        if (!Image::validGeometry(std::abs(w), std::abs(h), 1) || bits > 32)
            return false;
        if (compression == 1 || compression == 2)
            return runLengthComplete(d, n, offBits, std::abs(h), compression);
        if (compression != 0 && compression != 3)
            return true;
        const int64_t rowBytes = ((std::abs(w) * bits + 31) / 32) * 4;
        return int64_t(offBits) + rowBytes * std::abs(h) <= n;
    }
    default:
        return true;
    }
}

QByteArray encodeWithQt(const Image &image, const char *format)
{
    loadQtFormatsOnce();
    const QImage q = qimageFromImage(image);
    if (q.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    QImageWriter writer(&buffer, format);
    if (qstrcmp(format, "jpg") == 0)
        writer.setQuality(90);
    if (!writer.write(q))
        return {};
    return bytes;
}

} // namespace

FileFormat ImageFile::formatForPath(const char *path)
{
    if (!path)
        return FileFormat::Unknown;
    const char *slash = std::strrchr(path, '/');
    const char *dot = std::strrchr(slash ? slash : path, '.');
    if (!dot)
        return FileFormat::Unknown;
    const QByteArray ext = QByteArray(dot + 1).toLower();
    static const struct {
        const char *ext;
        FileFormat format;
    } table[] = {{"jpg", FileFormat::Jpg}, {"jpeg", FileFormat::Jpg}, {"bmp", FileFormat::Bmp},
                 {"png", FileFormat::Png}, {"tif", FileFormat::Tif},  {"tiff", FileFormat::Tif},
                 {"tga", FileFormat::Tga}, {"pcx", FileFormat::Pcx},  {"ras", FileFormat::Ras},
                 {"gif", FileFormat::Gif}};
    for (const auto &e : table)
        if (ext == e.ext)
            return e.format;
    return FileFormat::Unknown;
}

FileFormat ImageFile::sniff(const uint8_t *d, size_t n)
{
    auto starts = [&](const char *sig, size_t len) { return n >= len && std::memcmp(d, sig, len) == 0; };
    if (starts("\xFF\xD8\xFF", 3))
        return FileFormat::Jpg;
    if (starts("\x89PNG\r\n\x1A\n", 8))
        return FileFormat::Png;
    if (starts("BM", 2))
        return FileFormat::Bmp;
    if (starts("II*\0", 4) || starts("MM\0*", 4))
        return FileFormat::Tif;
    if (starts("GIF87a", 6) || starts("GIF89a", 6))
        return FileFormat::Gif;
    if (RasCodec::looksLike(d, n))
        return FileFormat::Ras;
    if (PcxCodec::looksLike(d, n))
        return FileFormat::Pcx;
    if (TgaCodec::looksLike(d, n))
        return FileFormat::Tga;
    return FileFormat::Unknown;
}

bool ImageFile::decode(const QByteArray &bytes, Image &out)
{
    const auto *d = reinterpret_cast<const uint8_t *>(bytes.constData());
    const size_t n = size_t(bytes.size());
    switch (const FileFormat f = sniff(d, n)) {
    case FileFormat::Tga: return TgaCodec::decode(d, n, out);
    case FileFormat::Pcx: return PcxCodec::decode(d, n, out);
    case FileFormat::Ras: return RasCodec::decode(d, n, out);
    case FileFormat::Unknown: return false;
    default: return looksComplete(f, bytes) && decodeBounded(bytes, f, out);
    }
}

QByteArray ImageFile::encode(const Image &image, FileFormat format)
{
    if (image.empty())
        return {};
    switch (format) {
    case FileFormat::Tga: return TgaCodec::encode(image);
    case FileFormat::Pcx: return PcxCodec::encode(image);
    case FileFormat::Ras: return RasCodec::encode(image);
    case FileFormat::Gif: return GifEncoder::encode(image);
    case FileFormat::Unknown: return {};
    default: return encodeWithQt(image, qtFormatName(format));
    }
}

bool ImageFile::readFile(const char *path, QByteArray &bytes, qint64 maxBytes)
{
    if (!path || !*path)
        return false;
    // Non-blocking, so a FIFO under a picture's name cannot hang the caller.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= maxBytes;
    if (ok) {
        bytes.resize(qsizetype(st.st_size));
        qsizetype done = 0;
        while (ok && done < bytes.size()) {
            const ssize_t r = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                ok = false;
            else
                done += r;
        }
    }
    ::close(fd);
    return ok;
}

namespace {

int failureOf(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG ? -2 : -1;
}

// 0 when all n bytes went to the file, else writeFileReplacing's failure.
int writeAll(FreshFile &file, const char *data, size_t n)
{
    const int e = file.writeAll(data, n);
    return e == 0 ? 0 : failureOf(e);
}

void putLe(uint8_t *at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

} // namespace

int ImageFile::writeFileReplacing(const char *path, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return -1;
    return writeReplacing(path, [&](FreshFile &file) { return writeAll(file, bytes.constData(), size_t(bytes.size())); });
}

int ImageFile::writeBmpReplacing(const char *path, const Image &image)
{
    if (!canWriteBmpDirectly(image))
        return -1;
    const int w = image.width(), h = image.height();
    const size_t rowBytes = size_t(w) * 3;
    const size_t fileRow = (rowBytes + 3) & ~size_t(3);
    const uint64_t pixelBytes = uint64_t(fileRow) * uint64_t(h);
    if (pixelBytes + 54 > uint64_t(kMaxFileBytes))
        return -1;
    // The headers as Qt writes them: no compression, 3780 dots per metre (96 dpi).
    uint8_t header[54] = {'B', 'M'};
    putLe(header + 2, uint32_t(54 + pixelBytes), 4);
    putLe(header + 10, 54, 4);
    putLe(header + 14, 40, 4);
    putLe(header + 18, uint32_t(w), 4);
    putLe(header + 22, uint32_t(h), 4);
    putLe(header + 26, 1, 2);
    putLe(header + 28, 24, 2);
    putLe(header + 34, uint32_t(pixelBytes), 4);
    putLe(header + 38, 3780, 4);
    putLe(header + 42, 3780, 4);
    return writeReplacing(path, [&](FreshFile &file) {
        int r = writeAll(file, reinterpret_cast<const char *>(header), sizeof header);
        const char zeros[3] = {};
        for (int y = h - 1; r == 0 && y >= 0; --y) {
            r = writeAll(file, reinterpret_cast<const char *>(image.row(y)), rowBytes);
            if (r == 0 && fileRow > rowBytes)
                r = writeAll(file, zeros, fileRow - rowBytes);
        }
        return r;
    });
}

template <class Write>
int ImageFile::writeReplacing(const char *path, Write write)
{
    if (!path || !*path)
        return -1;
    FreshFile file;
    if (const int e = file.create(path))
        return failureOf(e);
    int result = write(file);
    if (const int e = file.endWriting(); e != 0 && result == 0)
        result = failureOf(e);
    if (result == 0)
        if (const int e = file.publish())
            result = failureOf(e);
    // Not published: the fresh file goes, and whatever had the name stays as it was.
    return result;
}

} // namespace ov
