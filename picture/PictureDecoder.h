#pragma once
// The one way into the program for picture files and picture bytes from outside (the user's
// folders, the Wi-Fi camera). Every reader goes through it, so one set of bounds holds for all:
// - only the formats the programs name or write are read (JPEG, PNG, BMP, TIFF, GIF, PCX, Sun
//   raster, TGA), each decided by its content: an icon, a WebP or a BMP holding a PNG is refused;
// - the size is the one the format's own header gives, read by our code before any decoder runs
//   (PictureHeader), never what a reader announces; a size that is missing or zero is refused;
// - the bytes are read through a bounded stream (PictureStream) a piece at a time and never past
//   what the header allows, so a picture padded to a gigabyte is neither read whole nor held;
// - what a picture carries beside its pixels never reaches a reader: a PNG's ancillary chunks but
//   its transparency (text, colour profiles, EXIF) are renamed to one no reader keeps, a TIFF's
//   reader is handed only the fields its pixels need, JPEG keeps one EXIF segment at a time while
//   it looks for the orientation; a picture whose text would inflate to gigabytes costs its reading;
// - a file that is no regular file, or is over kMaxFileBytes, is not read (a FIFO never blocks);
// - a picture whose header claims more pixels than a file of its size can hold is refused before
//   a decoder allocates anything;
// - a picture larger than what it will be shown in is decoded at a reduced scale where the
//   format allows (JPEG: the DCT's own scaling), never at full size only to be shrunk;
// - what would still take more than kMemoryBudget bytes to decode is refused, and Qt's own
//   allocation limit (kAllocationLimitMb, set by the program at start, or by the decoder when
//   none is in force) bounds what a reader takes whatever it finds;
// - the decodes of all threads together stay within kProcessBudget (PictureMemoryGate), the
//   thumbnails' within kThumbnailBudget of it;
// - a decode whose caller no longer wants it stops at its next piece of the file, row or scan
//   (Options::stop) instead of running to its end.
// Any thread.
#include "PictureHeader.h"
#include "PictureMemoryGate.h"

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QSize>
#include <QString>

#include <chrono>
#include <functional>
#include <stop_token>

class PictureDecoder
{
public:
    static constexpr qint64 kMaxFileBytes = qint64(1) << 30;
    // Most memory one picture may take while it is decoded (rows and decoder tables).
    static constexpr qint64 kMemoryBudget = qint64(256) << 20;
    // Most memory the decodes running at once may take together.
    static constexpr qint64 kProcessBudget = qint64(320) << 20;
    // Most of that the thumbnail decodes take together (Options::thumbnail).
    static constexpr qint64 kThumbnailBudget = qint64(160) << 20;
    // Qt's allocation limit for its readers, in MB: one picture's budget.
    static constexpr int kAllocationLimitMb = int(kMemoryBudget >> 20);

    enum class Outcome {
        Decoded,
        Unreadable,  // no such file, no regular file, or a read of its bytes failed
        Empty,       // a file of no bytes
        NotAPicture, // in no format the programs read (an icon, a WebP, text)
        Unsupported, // a format the programs read holding a coding they do not (a BMP holding a
                     // JPEG, a TIFF of old-style JPEG)
        Refused,     // over a bound (the file's size, the header's claim, the memory budget, the caller's pixels)
                     // or a size missing or zero
        Broken,      // a known format that did not decode, or cut short
        Busy,        // the other decodes held the memory it needs for all of the wait: no fault
                     // of the picture's, it may be decoded again later
        Stopped,     // its caller asked it to stop before it ended: no fault of the picture's
    };

    // Makes the rows a JPEG is decoded into, so they can be the caller's own (the camera
    // library's image) and need no copy. Gets the size and format; a null image refuses.
    using Allocator = std::function<QImage(QSize, QImage::Format)>;

    struct Options
    {
        // The box the picture will be shown in. A larger picture is decoded at the smallest
        // scale the format offers that still covers the box (JPEG: n/8); invalid: full size.
        QSize target;
        // Only the reduced scales libjpeg decodes faster than the whole picture: 1/8, 2/8 and 4/8,
        // which its vector code covers (3/8 and 5/8 to 7/8 take up to three times the whole
        // decode). For pictures decoded again and again, where time counts more than memory.
        bool quickScalesOnly = false;
        // Then scaled smoothly to fit the box, keeping its aspect (thumbnails).
        bool fitTarget = false;
        // The caller's own bound on the size the picture announces; 0: only the budgets.
        qint64 maxPixels = 0;
        // Turn the picture as its EXIF orientation says.
        bool autoTransform = false;
        // Colour pictures: Format_RGB32 (for painting), Format_BGR888 (the camera library's
        // order) or Format_RGB888. Grey JPEG pictures are Format_Grayscale8 unless they are
        // wanted in the colour format too.
        QImage::Format colourFormat = QImage::Format_RGB32;
        bool greyStaysGrey = true;
        Allocator allocate;
        // Refuse (Broken) a picture whose data is cut short instead of decoding what there is of
        // it: JPEG without its end, BMP without its last rows, GIF without the end of its first
        // image's data.
        bool wholeOnly = false;
        // One of the thumbnails decoded in the background: held within kThumbnailBudget too.
        bool thumbnail = false;
        // How long the decode waits for memory the other decodes hold before it is Busy. Zero: a
        // caller with other work for its thread takes Busy at once and tries again later.
        std::chrono::milliseconds memoryWait = PictureMemoryGate::kWait;
        // Asked to stop (from any thread), the decode ends at its next check (a piece of the file
        // read, a row or a scan decoded, the wait for memory) with Outcome::Stopped. The checks
        // cost nothing a picture would notice; none is made per pixel.
        std::stop_token stop;
    };

    struct Result
    {
        Outcome outcome = Outcome::Unreadable;
        QImage image;
        // The size the picture announces (before any scaling); invalid when not known.
        QSize fullSize;
        // Why it was not decoded, for the log; empty when it was.
        QString why;
        // The format its content is in; Unknown when none the programs read.
        PictureHeader::Format format = PictureHeader::Format::Unknown;
        bool ok() const { return outcome == Outcome::Decoded; }
    };

    static Result readFile(const QString &path, const Options &options);
    // The path byte for byte (a name in no valid encoding still opens).
    static Result readFile(const QByteArray &localPath, const Options &options);
    static Result decode(const QByteArray &bytes, const Options &options);
    // From a random-access device's present position (a Qt image handler's device).
    static Result read(QIODevice &device, const Options &options);
    // At full size, with the budgets only.
    static Result readFile(const QString &path) { return readFile(path, Options()); }
    static Result decode(const QByteArray &bytes) { return decode(bytes, Options()); }

    // Bytes in whole megabytes, rounded up, as the refusals give them.
    static QString megabytes(qint64 bytes);
};
