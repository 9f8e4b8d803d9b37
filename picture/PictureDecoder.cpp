#include "PictureDecoder.h"

#include "JpegDecoder.h"
#include "LocalFileName.h"
#include "PictureMemoryGate.h"
#include "TiffLayout.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Kind { Unknown, Jpeg, Png, Bmp, Tiff, Gif };

Kind sniff(const QByteArray &bytes)
{
    const auto starts = [&](const char *sig, qsizetype len) {
        return bytes.size() >= len && std::memcmp(bytes.constData(), sig, size_t(len)) == 0;
    };
    if (starts("\xFF\xD8\xFF", 3))
        return Kind::Jpeg;
    if (starts("\x89PNG\r\n\x1A\n", 8))
        return Kind::Png;
    if (starts("BM", 2))
        return Kind::Bmp;
    if (starts("II*\0", 4) || starts("MM\0*", 4) || starts("II+\0", 4) || starts("MM\0+", 4))
        return Kind::Tiff;
    if (starts("GIF87a", 6) || starts("GIF89a", 6))
        return Kind::Gif;
    return Kind::Unknown;
}

const char *qtFormatName(Kind kind)
{
    switch (kind) {
    case Kind::Jpeg: return "jpg";
    case Kind::Png: return "png";
    case Kind::Bmp: return "bmp";
    case Kind::Tiff: return "tif";
    case Kind::Gif: return "gif";
    default: return nullptr;
    }
}

// Most pixels a file of this many bytes may announce. Compressed data can only say so much per
// byte: far more is a crafted header, refused before anything is allocated. The ratios leave room
// for blank scans and 1-bit pages.
qint64 pixelsTheBytesCanHold(Kind kind, qsizetype fileBytes)
{
    qint64 perByte = 0;
    switch (kind) {
    case Kind::Gif: perByte = 2000; break;
    case Kind::Bmp: perByte = 2000; break;   // run-length deltas skip pixels for nothing
    case Kind::Jpeg: perByte = 4000; break;
    case Kind::Png: perByte = 10000; break;  // deflate at 1:1032 of 1-bit rows
    case Kind::Tiff: perByte = 100000; break; // fax coding spends a bit on a blank line
    default: return std::numeric_limits<qint64>::max();
    }
    const qint64 smallPicture = qint64(256) * 256;
    return std::max(smallPicture, perByte * qint64(fileBytes));
}

// Qt finds and loads its format plugins lazily on first use; doing it once, before two threads
// can get there together, keeps the plugin loader's set-up out of every later read.
void loadQtFormatsOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { QImageReader::supportedImageFormats(); });
}

QString readRegularFile(const QByteArray &localPath, QByteArray &bytes)
{
    // Non-blocking: a FIFO or a device under a picture's name is refused instead of waited on.
    const int fd = ::open(localPath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return QStringLiteral("not a regular file");
    if (st.st_size > PictureDecoder::kMaxFileBytes)
        return QStringLiteral("larger than %1 bytes").arg(PictureDecoder::kMaxFileBytes);
    bytes = file.read(st.st_size);
    return file.error() == QFileDevice::NoError ? QString() : file.errorString();
}

// The bits a decoded pixel takes. Whatever Qt decodes a picture into, it is drawn and converted
// at 32 bits a pixel, and the time a decode takes grows with its pixels: fewer bits are not
// counted. 16-bit channels take 64; a GIF is painted onto a second picture of its screen's size.
qint64 bitsPerPixel(QImageReader &reader, Kind kind)
{
    const QImage::Format format = reader.imageFormat();
    qint64 bits = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    if (kind == Kind::Tiff && format == QImage::Format_Invalid)
        bits = 64;
    if (kind == Kind::Gif)
        bits = 64;
    return std::max<qint64>(bits, 32);
}

// Sides are taken whatever their sign (a top-down BMP reports a negative height); Qt paints
// every GIF frame onto the logical screen, whose size its reader does not report.
QSize announcedSize(QImageReader &reader, Kind kind, const QByteArray &bytes)
{
    QSize size = reader.size();
    size = QSize(std::abs(size.width()), std::abs(size.height()));
    if (kind == Kind::Gif && bytes.size() >= 10) {
        const auto *d = reinterpret_cast<const uchar *>(bytes.constData());
        size = size.expandedTo(QSize(d[6] | d[7] << 8, d[8] | d[9] << 8));
    }
    return size;
}

// A reader leaves an indexed picture's colour table as short as the file's while its pixels may
// name any index, and Qt's drawing and scaling look each index up unchecked: the missing entries
// become opaque black (a table that is missing altogether, a grey ramp), as Qt's own conversion
// to 32 bits takes them.
void completeColourTable(QImage &image)
{
    qsizetype entries = 0;
    if (image.format() == QImage::Format_Indexed8)
        entries = 256;
    else if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB)
        entries = 2;
    QList<QRgb> table = image.colorTable();
    if (table.size() >= entries)
        return;
    const bool ramp = table.isEmpty();
    for (qsizetype i = table.size(); i < entries; ++i) {
        const int level = int(i * 255 / (entries - 1));
        table.append(ramp ? qRgb(level, level, level) : qRgb(0, 0, 0));
    }
    image.setColorTable(table);
}

// Every format but JPEG: through Qt's readers, which decode at full size, so the announced size
// itself must be within the budget.
PictureDecoder::Result decodeWithQt(const QByteArray &bytes, Kind kind, const PictureDecoder::Options &options,
                                    qint64 pixelLimit, PictureMemoryGate::Ticket &ticket)
{
    using Outcome = PictureDecoder::Outcome;
    PictureDecoder::Result result;
    loadQtFormatsOnce();
    QByteArray copy = bytes; // QBuffer wants a non-const array; shares the data
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    const char *sniffed = qtFormatName(kind);
    std::optional<QImageReader> reader(std::in_place, &buffer,
                                       sniffed ? QByteArray(sniffed) : options.formatHint.toLower());
    // A name's suffix may be claimed by a reader that cannot read this form of it (Qt's TGA
    // reader and the camera library's): then the content decides.
    if (!sniffed && !reader->canRead()) {
        buffer.seek(0);
        reader.emplace(&buffer, QByteArray());
    }
    reader->setAutoTransform(options.autoTransform);
    if (!reader->canRead()) {
        result.outcome = sniffed ? Outcome::Broken : Outcome::NotAPicture;
        result.why = reader->errorString();
        return result;
    }
    const QSize size = announcedSize(*reader, kind, bytes);
    result.fullSize = size;
    if (size.isEmpty()) {
        result.outcome = Outcome::Refused;
        result.why = QStringLiteral("the picture does not tell its size");
        return result;
    }
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > pixelLimit) {
        result.outcome = Outcome::Refused;
        result.why = QStringLiteral("it announces %1x%2 pixels, more than %3 bytes can hold")
                         .arg(size.width())
                         .arg(size.height())
                         .arg(bytes.size());
        return result;
    }
    const bool fit = options.fitTarget && options.target.isValid() && !options.target.isEmpty()
                     && (size.width() > options.target.width() || size.height() > options.target.height());
    // Counted only for sizes within reach of the budget, so that no product overflows.
    const qint64 bits = bitsPerPixel(*reader, kind);
    qint64 need = pixels <= PictureDecoder::kMemoryBudget ? pixels * bits / 8 + (1 << 20) : pixels;
    if (fit)
        need += qint64(options.target.width()) * options.target.height() * 4;
    if (options.autoTransform)
        need += std::min(pixels, PictureDecoder::kMemoryBudget) * 4;
    if (kind == Kind::Tiff) {
        // The TIFF library decodes a strip or a tile whole into a buffer of its own.
        const std::optional<TiffLayout> layout = TiffLayout::read(bytes);
        if (!layout) {
            result.outcome = Outcome::Broken;
            result.why = QStringLiteral("its first directory cannot be read");
            return result;
        }
        const qint64 working = layout->workingBytes();
        if (working > PictureDecoder::kMemoryBudget) {
            result.outcome = Outcome::Refused;
            result.why = QStringLiteral("a strip or tile of it would take %1 MB to decode, more than %2 MB")
                             .arg((working >> 20) + 1)
                             .arg(PictureDecoder::kMemoryBudget >> 20);
            return result;
        }
        need += working;
    }
    if (need > PictureDecoder::kMemoryBudget) {
        result.outcome = Outcome::Refused;
        result.why = QStringLiteral("decoding %1x%2 pixels would take %3 MB, more than %4 MB")
                         .arg(size.width())
                         .arg(size.height())
                         .arg((need + (1 << 20) - 1) >> 20)
                         .arg(PictureDecoder::kMemoryBudget >> 20);
        return result;
    }
    if (!ticket.hold(ticket.bytes() + need, PictureMemoryGate::kWait)) {
        result.outcome = Outcome::Refused;
        result.why = QStringLiteral("other pictures being decoded hold the memory it needs");
        return result;
    }
    const QSize shown = size.scaled(options.target, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // A reader that cannot scale as it decodes has Qt scale the whole picture inside read(),
    // before its colour table could be completed: that scaling is done here instead.
    const bool scaleHere = fit && !reader->supportsOption(QImageIOHandler::ScaledSize);
    if (fit && !scaleHere)
        reader->setScaledSize(shown);
    QImage image;
    if (kind == Kind::Bmp && (!fit || scaleHere)) {
        // Qt's BMP reader leaves the pixels that run-length data skips or never reaches as the
        // memory held before; it decodes into a picture of its size and format when given one.
        image = QImage(size, reader->imageFormat());
        image.fill(0);
    }
    if (!reader->read(&image) || image.isNull()) {
        result.outcome = Outcome::Broken;
        result.why = reader->errorString();
        return result;
    }
    completeColourTable(image);
    if (scaleHere) {
        // The reader has turned it already when its orientation says so.
        const bool turned = image.size() != size && image.size() == size.transposed();
        image = image.scaled(turned ? shown.transposed() : shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // A decoder that gives more than its header announced is not trusted further.
    if (qint64(image.width()) * image.height() > pixels) {
        result.outcome = Outcome::Refused;
        result.why = QStringLiteral("it decoded larger than it announced");
        return result;
    }
    result.outcome = Outcome::Decoded;
    result.image = std::move(image);
    return result;
}

PictureDecoder::Result decodeHeld(const QByteArray &bytes, const PictureDecoder::Options &options,
                                  PictureMemoryGate::Ticket &ticket)
{
    const Kind kind = sniff(bytes);
    qint64 pixelLimit = pixelsTheBytesCanHold(kind, bytes.size());
    if (options.maxPixels > 0)
        pixelLimit = std::min(pixelLimit, options.maxPixels);
    if (kind == Kind::Jpeg)
        return JpegDecoder::decode(bytes, options, pixelLimit, ticket);
    return decodeWithQt(bytes, kind, options, pixelLimit, ticket);
}

} // namespace

PictureDecoder::Result PictureDecoder::readFile(const QString &path, const Options &options)
{
    Options withHint = options;
    if (withHint.formatHint.isEmpty())
        withHint.formatHint = QFileInfo(path).suffix().toLatin1();
    // A name that is not valid UTF-8 came here through LocalFileName and goes back to its bytes.
    return readFile(LocalFileName::encode(path), withHint);
}

PictureDecoder::Result PictureDecoder::readFile(const QByteArray &localPath, const Options &options)
{
    Result result;
    Options withHint = options;
    if (withHint.formatHint.isEmpty())
        withHint.formatHint = QFileInfo(QFile::decodeName(localPath)).suffix().toLatin1();
    PictureMemoryGate::Ticket ticket;
    struct stat st;
    // The bytes are held for the whole decode: they count, too.
    if (::stat(localPath.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxFileBytes
        && !ticket.hold(st.st_size, PictureMemoryGate::kWait)) {
        result.outcome = Outcome::Refused;
        result.why = QStringLiteral("other pictures being decoded hold the memory it needs");
        return result;
    }
    QByteArray bytes;
    result.why = readRegularFile(localPath, bytes);
    if (!result.why.isEmpty())
        return result;
    if (bytes.size() > ticket.bytes() && !ticket.hold(bytes.size(), PictureMemoryGate::kWait)) {
        result.outcome = Outcome::Refused;
        result.why = QStringLiteral("other pictures being decoded hold the memory it needs");
        return result;
    }
    return decodeHeld(bytes, withHint, ticket);
}

PictureDecoder::Result PictureDecoder::decode(const QByteArray &bytes, const Options &options)
{
    PictureMemoryGate::Ticket ticket;
    return decodeHeld(bytes, options, ticket);
}
