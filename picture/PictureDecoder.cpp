#include "PictureDecoder.h"

#include "JpegDecoder.h"
#include "LocalFileName.h"
#include "PcxReader.h"
#include "PictureMemoryGate.h"
#include "PictureStream.h"
#include "RasReader.h"
#include "TgaReader.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <limits>
#include <mutex>

namespace {

using Format = PictureHeader::Format;
using Outcome = PictureDecoder::Outcome;

// Most pixels a file of this many bytes may announce. Compressed data can only say so much per
// byte: far more is a crafted header, refused before anything is allocated. The ratios leave room
// for blank scans and 1-bit pages.
qint64 pixelsTheBytesCanHold(Format format, qint64 fileBytes)
{
    qint64 perByte = 0;
    switch (format) {
    case Format::Gif: perByte = 2000; break;
    case Format::Bmp: perByte = 2000; break;   // run-length deltas skip pixels for nothing
    case Format::Jpeg: perByte = 4000; break;
    case Format::Png: perByte = 10000; break;  // deflate at 1:1032 of 1-bit rows
    case Format::Tiff: perByte = 100000; break; // fax coding spends a bit on a blank line
    case Format::Tga: perByte = 64; break;     // a run of 128 pixels in two bytes
    case Format::Pcx: perByte = 252; break;    // 63 bytes of 8 pixels in two bytes
    case Format::Ras: perByte = 688; break;    // 256 bytes of 8 pixels in three bytes
    default: return std::numeric_limits<qint64>::max();
    }
    const qint64 smallPicture = qint64(256) * 256;
    return std::max(smallPicture, perByte * fileBytes);
}

// Qt finds and loads its format plugins lazily on first use; doing it once, before two threads
// can get there together, keeps the plugin loader's set-up out of every later read. Qt's own
// allocation limit is the program's, set at start; only a process that has none in force (0)
// gets a picture's budget here, so no reader takes more, whatever it finds.
void prepareQtReadersOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (QImageReader::allocationLimit() == 0)
            QImageReader::setAllocationLimit(PictureDecoder::kAllocationLimitMb);
        QImageReader::supportedImageFormats();
    });
}

PictureDecoder::Result refusal(PictureDecoder::Result result, Outcome outcome, const QString &why)
{
    result.outcome = outcome;
    result.why = why;
    result.image = QImage();
    return result;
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

bool fitsTarget(const PictureDecoder::Options &options, QSize size)
{
    return options.fitTarget && options.target.isValid() && !options.target.isEmpty()
           && (size.width() > options.target.width() || size.height() > options.target.height());
}

// What decoding the picture at full size takes (every format but JPEG, which scales as it
// decodes): its pixels at what each costs, the fitted and the turned copies, the decoder's own
// buffers. Refused when over the budget or when the other decodes hold it; else held.
std::optional<PictureDecoder::Result> holdFullDecode(const PictureHeader &header, const PictureDecoder::Options &options,
                                                     qint64 pixelLimit, qint64 availableBytes,
                                                     PictureMemoryGate::Ticket &ticket, PictureDecoder::Result result)
{
    const QSize size = header.size();
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > pixelLimit)
        return refusal(result, Outcome::Refused,
                       QStringLiteral("it announces %1x%2 pixels, more than %3 bytes can hold")
                           .arg(size.width())
                           .arg(size.height())
                           .arg(availableBytes));
    if (header.workingBytes() > PictureDecoder::kMemoryBudget)
        return refusal(result, Outcome::Refused,
                       QStringLiteral("its decoder's own buffers would take %1 MB, more than %2 MB")
                           .arg(PictureDecoder::megabytes(header.workingBytes()))
                           .arg(PictureDecoder::megabytes(PictureDecoder::kMemoryBudget)));
    qint64 need = header.fullDecodeBytes();
    if (fitsTarget(options, size))
        need = saturated::plus(need, qint64(options.target.width()) * options.target.height() * 4);
    if (options.autoTransform)
        need = saturated::plus(need, std::min(pixels, PictureDecoder::kMemoryBudget) * 4);
    if (need > PictureDecoder::kMemoryBudget)
        return refusal(result, Outcome::Refused,
                       QStringLiteral("decoding %1x%2 pixels would take %3 MB, more than %4 MB")
                           .arg(size.width())
                           .arg(size.height())
                           .arg(PictureDecoder::megabytes(need))
                           .arg(PictureDecoder::megabytes(PictureDecoder::kMemoryBudget)));
    if (!ticket.hold(ticket.bytes() + need, options.memoryWait, options.stop))
        return refusal(result, Outcome::Busy, QStringLiteral("other pictures being decoded hold the memory it needs"));
    return std::nullopt;
}

// PNG, BMP, GIF and TIFF, through Qt's reader of the format the content is in and of no other:
// no guessing from the content, which would let another reader (an icon's) take the bytes.
PictureDecoder::Result decodeWithQt(PictureStream &stream, const PictureHeader &header,
                                    const PictureDecoder::Options &options, PictureDecoder::Result result)
{
    const QSize size = header.size();
    QImageReader reader(&stream, PictureHeader::suffix(header.format()));
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(options.autoTransform);
    const bool fit = fitsTarget(options, size);
    const QSize shown = size.scaled(options.target, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // A reader that cannot scale as it decodes has Qt scale the whole picture inside read(),
    // before its colour table could be completed: that scaling is done here instead.
    const bool scaleHere = fit && !reader.supportsOption(QImageIOHandler::ScaledSize);
    if (fit && !scaleHere)
        reader.setScaledSize(shown);
    QImage image;
    if (header.format() == Format::Bmp && (!fit || scaleHere)) {
        // Qt's BMP reader leaves the pixels that run-length data skips or never reaches as the
        // memory held before; it decodes into a picture of its size and format when given one.
        image = QImage(size, reader.imageFormat());
        image.fill(0);
    }
    // Stopped, the stream fails the reader's next read: the reader ends as on a read error.
    if (!reader.read(&image) || image.isNull())
        return refusal(result, Outcome::Broken, reader.errorString());
    // What follows goes over the whole picture again.
    if (options.stop.stop_requested())
        return refusal(result, Outcome::Stopped, QStringLiteral("stopped"));
    // A decoder that gives more than the header announced is not trusted further.
    if (qint64(image.width()) * image.height() > qint64(size.width()) * size.height())
        return refusal(result, Outcome::Refused, QStringLiteral("it decoded larger than its header announced"));
    completeColourTable(image);
    // Pictures are shown, scaled and edited at eight bits a channel: deeper samples are brought
    // down once, here, rather than held at twice the memory by every picture that keeps them and
    // converted again by every paint.
    if (image.depth() > 32)
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    else if (image.format() == QImage::Format_Grayscale16)
        image.convertTo(QImage::Format_Grayscale8);
    if (scaleHere) {
        // The reader has turned it already when its orientation says so.
        const bool turned = image.size() != size && image.size() == size.transposed();
        image = image.scaled(turned ? shown.transposed() : shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    result.outcome = Outcome::Decoded;
    result.image = std::move(image);
    return result;
}

// PCX, Sun raster and TGA, by our own readers from their bytes (no more than the header allows),
// in the colour form asked for.
PictureDecoder::Result decodeRaw(PictureStream &stream, const PictureHeader &header,
                                 const PictureDecoder::Options &options, PictureDecoder::Result result)
{
    const QByteArray bytes = stream.read(stream.size());
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const size_t size = size_t(bytes.size());
    QImage image;
    if (header.format() == Format::Pcx) {
        if (const std::optional<PcxReader::Header> h = PcxReader::header(data, size))
            image = PcxReader::decode(*h, data, size, options.stop);
    } else if (header.format() == Format::Ras) {
        if (const std::optional<RasReader::Header> h = RasReader::header(data, size))
            image = RasReader::decode(*h, data, size, options.stop);
    } else if (const std::optional<TgaReader::Header> h = TgaReader::header(data, size)) {
        image = TgaReader::decode(*h, data, size, options.stop);
    }
    // A reader stopped gives no picture.
    if (options.stop.stop_requested())
        return refusal(result, Outcome::Stopped, QStringLiteral("stopped"));
    if (image.isNull() || image.size() != header.size())
        return refusal(result, Outcome::Broken, QStringLiteral("its data does not hold the picture its header announces"));
    const bool grey = image.format() == QImage::Format_Grayscale8;
    QImage::Format wanted = options.colourFormat;
    if (wanted != QImage::Format_BGR888 && wanted != QImage::Format_RGB888)
        wanted = QImage::Format_RGB32;
    if (!(grey && options.greyStaysGrey) && image.format() != wanted)
        image.convertTo(wanted);
    if (fitsTarget(options, image.size()))
        image = image.scaled(options.target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    result.outcome = image.isNull() ? Outcome::Refused : Outcome::Decoded;
    result.image = std::move(image);
    return result;
}

PictureDecoder::Result decodeOpened(PictureStream &stream, const PictureDecoder::Options &options,
                                    PictureMemoryGate::Ticket &ticket)
{
    PictureDecoder::Result result;
    if (!stream.isOpen())
        return refusal(result, Outcome::Unreadable, stream.errorString());
    if (stream.available() == 0)
        return refusal(result, Outcome::Empty, QStringLiteral("it is empty"));
    prepareQtReadersOnce();
    const PictureHeader header = PictureHeader::read(stream, options.wholeOnly);
    result.format = header.format();
    result.fullSize = header.size();
    if (!header.readable())
        return refusal(result,
                       header.format() == Format::Unknown ? Outcome::NotAPicture
                       : header.damaged()                 ? Outcome::Broken
                       : header.unsupported()             ? Outcome::Unsupported
                                                          : Outcome::Refused,
                       header.why());
    if (!header.whole())
        return refusal(result, Outcome::Broken, QStringLiteral("it is cut short"));
    qint64 pixelLimit = pixelsTheBytesCanHold(header.format(), stream.available());
    if (options.maxPixels > 0)
        pixelLimit = std::min(pixelLimit, options.maxPixels);
    // From here the decoders read no further than the header allows, and nothing of what the
    // picture carries beside its pixels.
    stream.setCap(header.mostBytes());
    stream.setRewrite(header.besidePixelsLeftOut());
    stream.seek(0);
    if (header.format() == Format::Jpeg) {
        result = JpegDecoder::decode(stream, header.size(), options, pixelLimit, ticket);
        result.format = header.format();
        return result;
    }
    if (auto refused = holdFullDecode(header, options, pixelLimit, stream.available(), ticket, result))
        return *refused;
    if (header.format() == Format::Pcx || header.format() == Format::Ras || header.format() == Format::Tga)
        return decodeRaw(stream, header, options, result);
    return decodeWithQt(stream, header, options, result);
}

PictureDecoder::Result decodeStream(PictureStream &stream, const PictureDecoder::Options &options,
                                    PictureMemoryGate::Ticket &ticket)
{
    stream.setStop(options.stop);
    PictureDecoder::Result result = decodeOpened(stream, options, ticket);
    // Whatever failed once stop was asked for (a read, the wait for memory, a reader) failed for
    // the stop: the caller is not told the picture cannot be opened.
    if (!result.ok() && options.stop.stop_requested())
        return refusal(result, Outcome::Stopped, QStringLiteral("stopped"));
    // A reader may take a failed read for the end of the data and give what it had: what the
    // bytes not read held is not known.
    if (stream.readFailed())
        return refusal(result, Outcome::Unreadable, stream.errorString());
    return result;
}

PictureMemoryGate *shareOf(const PictureDecoder::Options &options)
{
    return options.thumbnail ? &PictureMemoryGate::thumbnails() : nullptr;
}

} // namespace

QString PictureDecoder::megabytes(qint64 bytes)
{
    return QString::number(saturated::plus(bytes, (1 << 20) - 1) >> 20);
}

PictureDecoder::Result PictureDecoder::readFile(const QString &path, const Options &options)
{
    // A name that is not valid UTF-8 came here through LocalFileName and goes back to its bytes.
    return readFile(LocalFileName::encode(path), options);
}

PictureDecoder::Result PictureDecoder::readFile(const QByteArray &localPath, const Options &options)
{
    PictureStream stream(localPath);
    if (stream.isOpen() && stream.available() > kMaxFileBytes) {
        Result result;
        result.outcome = Outcome::Refused;
        result.why = QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes);
        return result;
    }
    PictureMemoryGate::Ticket ticket(PictureMemoryGate::instance(), shareOf(options));
    return decodeStream(stream, options, ticket);
}

PictureDecoder::Result PictureDecoder::decode(const QByteArray &bytes, const Options &options)
{
    PictureStream stream(bytes, nullptr);
    PictureMemoryGate::Ticket ticket(PictureMemoryGate::instance(), shareOf(options));
    return decodeStream(stream, options, ticket);
}

PictureDecoder::Result PictureDecoder::read(QIODevice &device, const Options &options)
{
    PictureStream stream(device);
    PictureMemoryGate::Ticket ticket(PictureMemoryGate::instance(), shareOf(options));
    return decodeStream(stream, options, ticket);
}
