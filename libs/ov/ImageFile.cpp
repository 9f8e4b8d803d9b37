/*
 * Turns picture files into images and images into files. Reading runs PictureDecoder with one set
 * of options and converts its result to an Image. Writing goes either through encode(), which
 * picks a codec by format, and writeFileReplacing(), or through writeBmpReplacing(), which sends
 * the rows out without an encoded copy in memory. Both writers end in FreshFile::replace, whose
 * error number becomes one of the codes 0 to -4. An empty byte array stands for a failed encode
 * along the way.
 */
#include "ImageFile.h"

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

#include <mutex>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ov {
namespace {

// Null for Tga, Pcx, Ras and Unknown; encode() takes those in cases of its own, so none of them
// reaches encodeWithQt as a null name.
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
        // The buffer is empty and the answers are dropped: asking is enough to make Qt look for a
        // plugin for each name.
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
// saved), turned as the file's orientation says; a picture cut short is refused, where Qt's
// decoders would return what they got of it.
PictureDecoder::Options wholePicture()
{
    // The options are built as an argument of the decoder call, so the plugins are loaded before
    // decoding starts.
    loadQtFormatsOnce();
    PictureDecoder::Options options;
    options.autoTransform = true;
    options.colourFormat = QImage::Format_BGR888;
    options.wholeOnly = true;
    return options;
}

// A failed decode stops here, before out is touched.
bool imageFromDecoded(const PictureDecoder::Result &result, Image &out)
{
    // Qt expands GIF's colour table; a grey table still means a grey picture.
    return result.ok() && imageFromQImage(result.image, out, result.format == PictureHeader::Format::Gif);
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
    // Only JPEG gets a quality set; the other formats keep the writer's default.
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
    // The search starts at the last slash, so a dot in a folder's name does not count: "/a.b/pic"
    // has no extension.
    const char *dot = std::strrchr(slash ? slash : path, '.');
    if (!dot)
        return FileFormat::Unknown;
    // "photo.JPG" gives "jpg"; a name that ends in a dot gives an empty extension, which matches
    // no entry and ends as Unknown.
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
    switch (PictureHeader::sniff(d, n)) {
    case PictureHeader::Format::Jpeg: return FileFormat::Jpg;
    case PictureHeader::Format::Png: return FileFormat::Png;
    case PictureHeader::Format::Bmp: return FileFormat::Bmp;
    case PictureHeader::Format::Tiff: return FileFormat::Tif;
    case PictureHeader::Format::Gif: return FileFormat::Gif;
    case PictureHeader::Format::Pcx: return FileFormat::Pcx;
    case PictureHeader::Format::Ras: return FileFormat::Ras;
    case PictureHeader::Format::Tga: return FileFormat::Tga;
    default: return FileFormat::Unknown;
    }
}

bool ImageFile::decode(const QByteArray &bytes, Image &out)
{
    return imageFromDecoded(PictureDecoder::decode(bytes, wholePicture()), out);
}

bool ImageFile::load(const char *path, Image &out)
{
    if (!path || !*path)
        return false;
    return imageFromDecoded(PictureDecoder::readFile(QByteArray(path), wholePicture()), out);
}

QByteArray ImageFile::encode(const Image &image, FileFormat format)
{
    // Refused before a codec is chosen, so no encoder gets an image without pixels.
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

namespace {

// Sorts an errno value into the negative codes the callers get; one that fits no group ends as -1.
int failureOf(int error)
{
    if (FreshFile::noRoom(error))
        return -2;
    if (error == EACCES || error == EROFS)
        return -3;
    // A sticky folder keeps another account's file from being replaced; a name taken for good.
    if (error == EPERM || error == EEXIST)
        return -4;
    return -1;
}

// writeFileReplacing's result for FreshFile::replace's.
int resultOf(int error)
{
    return error == 0 ? 0 : failureOf(error);
}

// Stores the low bytes of value, lowest first, whatever the machine's byte order: 3780 (0x0EC4) in
// 4 bytes becomes C4 0E 00 00.
void putLe(uint8_t *at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

} // namespace

int ImageFile::writeFileReplacing(const char *path, const QByteArray &bytes, FreshFile::Durability durability,
                                  FreshFile::Claim claim, std::string *taken)
{
    // Empty bytes are what a failed encode returns; refusing them here keeps an existing picture
    // from being replaced by an empty file.
    if (bytes.isEmpty() || !path || !*path)
        return -1;
    return resultOf(FreshFile::replace(path, bytes.constData(), size_t(bytes.size()), durability, claim, taken));
}

int ImageFile::writeBmpReplacing(const char *path, const Image &image, FreshFile::Durability durability,
                                 FreshFile::Claim claim, std::string *taken)
{
    if (!canWriteBmpDirectly(image))
        return -1;
    const int w = image.width(), h = image.height();
    const size_t rowBytes = size_t(w) * 3;
    // BMP rows are padded to a multiple of 4: at width 5, rowBytes is 15 and fileRow 16, so one
    // zero byte follows each row.
    const size_t fileRow = (rowBytes + 3) & ~size_t(3);
    const uint64_t pixelBytes = uint64_t(fileRow) * uint64_t(h);
    // Checked in 64 bits before anything is narrowed: with the total at most 2^30 bytes, both size
    // fields below fit in 32 bits.
    if (pixelBytes + 54 > uint64_t(kMaxFileBytes))
        return -1;
    // The headers as Qt writes them: no compression, 3780 dots per metre (96 dpi).
    uint8_t header[54] = {'B', 'M'};
    // An image of 5 x 2 pixels has 32 pixel bytes, so the file size noted here is 86.
    putLe(header + 2, uint32_t(54 + pixelBytes), 4);
    // The pixels follow the 14-byte file header and the 40-byte info header directly.
    putLe(header + 10, 54, 4);
    putLe(header + 14, 40, 4);
    putLe(header + 18, uint32_t(w), 4);
    // A positive height tells readers that the bottom row comes first, which is why the loop below
    // runs from h - 1 down to 0.
    putLe(header + 22, uint32_t(h), 4);
    putLe(header + 26, 1, 2);
    putLe(header + 28, 24, 2);
    putLe(header + 34, uint32_t(pixelBytes), 4);
    putLe(header + 38, 3780, 4);
    putLe(header + 42, 3780, 4);
    if (!path || !*path)
        return -1;
    return resultOf(FreshFile::replace(path, [&](FreshFile &file) {
        int r = file.writeAll(header, sizeof header);
        const char zeros[3] = {};
        // The first error ends the loop and goes back to replace() as the result.
        for (int y = h - 1; r == 0 && y >= 0; --y) {
            // Only the pixel bytes are taken from the image. Its own row padding is left unset by
            // allocate() unless zeroing was asked for, so the file's padding comes from zeros and
            // no stale memory reaches the disk.
            r = file.writeAll(image.row(y), rowBytes);
            if (r == 0 && fileRow > rowBytes)
                r = file.writeAll(zeros, fileRow - rowBytes);
        }
        return r;
    }, durability, claim, taken));
}

} // namespace ov
