#include "JpegDecoder.h"

#include <QTransform>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}

namespace {

struct ErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    // The caller's stop, looked at as each piece of the file is read and each row of a scan or
    // of the output is decoded; `stopped` once the decode ended for it.
    std::stop_token stop;
    bool stopped = false;
};

[[noreturn]] void errorExit(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Leaves through libjpeg's error exit, as a failure does: the decode's memory is libjpeg's pools
// and the Decode below, both let go by the function the jump returns to.
[[noreturn]] void stopNow(j_common_ptr common)
{
    auto *err = reinterpret_cast<ErrorManager *>(common->err);
    err->stopped = true;
    std::snprintf(err->message, sizeof err->message, "%s", "stopped");
    std::longjmp(err->jump, 1);
}

void stopIfAsked(j_common_ptr common)
{
    if (reinterpret_cast<const ErrorManager *>(common->err)->stop.stop_requested())
        stopNow(common);
}

// Warnings (a cut file, damaged data) are not printed: what decoded is kept, as Qt's reader keeps it.
void quietOutput(j_common_ptr) {}

// A progressive picture can hold any number of scans, each a pass over every block: a few bytes
// each, they would hold the thread for minutes. Counted as each scan begins, before its work.
// libjpeg calls the monitor for each row of blocks it takes in and each output row: the caller's
// stop is looked at there too.
struct ScanCount
{
    jpeg_progress_mgr pub{};
    int scan = 0;
    qint64 blocks = 0;
};

[[noreturn]] void refuseScans(j_common_ptr common, const char *what)
{
    auto *err = reinterpret_cast<ErrorManager *>(common->err);
    std::snprintf(err->message, sizeof err->message, "%s", what);
    std::longjmp(err->jump, 1);
}

void limitScans(j_common_ptr common)
{
    stopIfAsked(common);
    if (!common->is_decompressor)
        return;
    const auto *cinfo = reinterpret_cast<j_decompress_ptr>(common);
    auto *count = reinterpret_cast<ScanCount *>(common->progress);
    if (cinfo->input_scan_number == count->scan)
        return;
    count->scan = cinfo->input_scan_number;
    if (count->scan > JpegDecoder::kMaxScans)
        refuseScans(common, "more scans than a picture may have");
    for (int i = 0; i < cinfo->comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i)
        if (const jpeg_component_info *c = cinfo->cur_comp_info[i])
            count->blocks += qint64(c->width_in_blocks) * c->height_in_blocks;
    if (count->blocks > JpegDecoder::kMaxScanBlocks)
        refuseScans(common, "its scans pass over more blocks than a picture's decode may");
}

// The stream to libjpeg: bytes in memory given as they are, a file a piece at a time. Past the
// end an end-of-picture marker stands in, as libjpeg's own sources do, and the picture is known
// to be cut short. A read that fails ends the decode: the rest of the picture is not known to
// be missing, only not read.
struct StreamSource
{
    jpeg_source_mgr pub{};
    PictureStream *stream = nullptr;
    std::vector<JOCTET> piece;
    bool given = false; // the bytes in memory
    bool ranDry = false;
    QString readError; // why the file could not be read further, once it could not
};

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr cinfo)
{
    auto *src = reinterpret_cast<StreamSource *>(cinfo->src);
    stopIfAsked(reinterpret_cast<j_common_ptr>(cinfo));
    if (const char *memory = src->stream->memory(); memory && !src->given) {
        src->given = true;
        src->pub.next_input_byte = reinterpret_cast<const JOCTET *>(memory);
        src->pub.bytes_in_buffer = size_t(src->stream->size());
        if (src->pub.bytes_in_buffer > 0)
            return TRUE;
    } else if (!src->stream->memory()) {
        src->piece.resize(size_t(JpegDecoder::kPieceBytes));
        const qint64 n = src->stream->read(reinterpret_cast<char *>(src->piece.data()), qint64(src->piece.size()));
        if (n > 0) {
            src->pub.next_input_byte = src->piece.data();
            src->pub.bytes_in_buffer = size_t(n);
            return TRUE;
        }
        // A read that failed for the stop is no end of the picture.
        stopIfAsked(reinterpret_cast<j_common_ptr>(cinfo));
        if (n < 0) {
            src->readError = src->stream->errorString();
            if (src->readError.isEmpty())
                src->readError = QStringLiteral("a read error");
            std::longjmp(reinterpret_cast<ErrorManager *>(cinfo->err)->jump, 1);
        }
    }
    static const JOCTET end[2] = {0xFF, JPEG_EOI};
    src->ranDry = true;
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->pub.next_input_byte = end;
    src->pub.bytes_in_buffer = 2;
    return TRUE;
}

void skipInput(j_decompress_ptr cinfo, long count)
{
    auto *src = reinterpret_cast<StreamSource *>(cinfo->src);
    if (count <= 0)
        return;
    if (size_t(count) <= src->pub.bytes_in_buffer) {
        src->pub.next_input_byte += count;
        src->pub.bytes_in_buffer -= size_t(count);
        return;
    }
    // Past what is held: a file goes on further along; bytes in memory are all held already.
    const qint64 beyond = qint64(count) - qint64(src->pub.bytes_in_buffer);
    src->pub.next_input_byte = nullptr;
    src->pub.bytes_in_buffer = 0;
    if (!src->stream->memory())
        src->stream->seek(std::min(src->stream->pos() + beyond, src->stream->size()));
}

// The EXIF orientation (1 to 8) an APP1 segment gives; 0 when it gives none.
int orientationOf(const JOCTET *data, size_t length)
{
    if (length < 14 || std::memcmp(data, "Exif\0\0", 6) != 0)
        return 0;
    const JOCTET *t = data + 6;
    const size_t n = length - 6;
    const bool little = t[0] == 'I' && t[1] == 'I';
    if (!little && !(t[0] == 'M' && t[1] == 'M'))
        return 0;
    const auto u16 = [&](size_t at) -> long {
        if (at + 2 > n)
            return -1;
        return little ? t[at] | t[at + 1] << 8 : t[at] << 8 | t[at + 1];
    };
    const auto u32 = [&](size_t at) -> long long {
        if (at + 4 > n)
            return -1;
        const unsigned long long a = t[at], b = t[at + 1], c = t[at + 2], d = t[at + 3];
        return little ? (a | b << 8 | c << 16 | d << 24) : (a << 24 | b << 16 | c << 8 | d);
    };
    const long long ifd = u32(4);
    const long count = ifd < 0 ? -1 : u16(size_t(ifd));
    for (long i = 0; i < count; ++i) {
        const size_t entry = size_t(ifd) + 2 + 12 * size_t(i);
        if (u16(entry) == 0x0112) {
            const long value = u16(entry + 8);
            return value >= 1 && value <= 8 ? int(value) : 1;
        }
    }
    return 0;
}

// The orientation of the first APP1 segment that gives one. The segments are read one at a time
// into one buffer, and past the first that gives it they are skipped unread, as libjpeg skips the
// segments it does not keep: a file of thousands of them (each up to 64 KB) holds one at most.
struct ExifOrientation
{
    std::vector<JOCTET> segment;
    int orientation = 0; // 0: none found yet; -1: no longer looked for
};

// The next byte of the source. Ours never suspends (past the end an end marker stands in).
bool nextByte(j_decompress_ptr cinfo, JOCTET &byte)
{
    jpeg_source_mgr *src = cinfo->src;
    if (src->bytes_in_buffer == 0 && !(*src->fill_input_buffer)(cinfo))
        return false;
    byte = *src->next_input_byte++;
    --src->bytes_in_buffer;
    return true;
}

boolean readApp1(j_decompress_ptr cinfo)
{
    auto *exif = static_cast<ExifOrientation *>(cinfo->client_data);
    JOCTET high = 0, low = 0;
    if (!nextByte(cinfo, high) || !nextByte(cinfo, low))
        return FALSE;
    const long length = long(high << 8 | low) - 2;
    if (length <= 0)
        return TRUE;
    if (exif->orientation != 0) {
        (*cinfo->src->skip_input_data)(cinfo, length);
        return TRUE;
    }
    exif->segment.resize(size_t(length));
    for (JOCTET &byte : exif->segment)
        if (!nextByte(cinfo, byte))
            return FALSE;
    exif->orientation = orientationOf(exif->segment.data(), exif->segment.size());
    return TRUE;
}

// Everything the decode keeps across libjpeg's long jump lives here, on the heap: the jump
// returns into the function that owns it, which then only reads it.
struct Decode
{
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    ScanCount progress;
    StreamSource source;
    bool created = false;
    bool refused = false;
    PictureDecoder::Result result;
    QImage image;
    std::vector<JSAMPLE> cmykRow;
    ExifOrientation exif;
    int orientation = 1;

    ~Decode()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
};

QImage oriented(const QImage &image, int orientation)
{
    switch (orientation) {
    case 2: return image.mirrored(true, false);
    case 3: return image.mirrored(true, true);
    case 4: return image.mirrored(false, true);
    case 5: return image.mirrored(false, true).transformed(QTransform().rotate(90));
    case 6: return image.transformed(QTransform().rotate(90));
    case 7: return image.mirrored(true, false).transformed(QTransform().rotate(90));
    case 8: return image.transformed(QTransform().rotate(270));
    default: return image;
    }
}

qint64 rowBytes(QImage::Format format, int width)
{
    const int bits = QImage::toPixelFormat(format).bitsPerPixel();
    return (qint64(width) * bits + 31) / 32 * 4;
}

// Adobe's CMYK as the toolkit shows it: each channel darkened by K.
void cmykToColour(const JSAMPLE *in, uchar *out, int width, QImage::Format format)
{
    for (int x = 0; x < width; ++x, in += 4) {
        const int k = in[3];
        const uchar r = uchar(k * in[0] / 255), g = uchar(k * in[1] / 255), b = uchar(k * in[2] / 255);
        if (format == QImage::Format_RGB32) {
            reinterpret_cast<QRgb *>(out)[x] = qRgb(r, g, b);
        } else if (format == QImage::Format_BGR888) {
            out[3 * x] = b, out[3 * x + 1] = g, out[3 * x + 2] = r;
        } else {
            out[3 * x] = r, out[3 * x + 1] = g, out[3 * x + 2] = b;
        }
    }
}

J_COLOR_SPACE colourSpaceFor(QImage::Format format)
{
    switch (format) {
    case QImage::Format_BGR888: return JCS_EXT_BGR;
    case QImage::Format_RGB888: return JCS_RGB;
    default: return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    }
}

} // namespace

int JpegDecoder::scaleEighths(QSize full, QSize target, bool quickOnly)
{
    if (!target.isValid() || target.isEmpty() || (full.width() <= target.width() && full.height() <= target.height()))
        return 8;
    const QSize fit = full.scaled(target, Qt::KeepAspectRatio);
    for (int n = 1; n < 8; n = quickOnly ? 2 * n : n + 1)
        if ((qint64(full.width()) * n + 7) / 8 >= fit.width() && (qint64(full.height()) * n + 7) / 8 >= fit.height())
            return n;
    return 8;
}

PictureDecoder::Result JpegDecoder::decode(PictureStream &stream, QSize announced,
                                           const PictureDecoder::Options &options, qint64 pixelLimit,
                                           PictureMemoryGate::Ticket &ticket)
{
    using Outcome = PictureDecoder::Outcome;
    const auto d = std::make_unique<Decode>();
    d->cinfo.err = jpeg_std_error(&d->err.pub);
    d->err.pub.error_exit = errorExit;
    d->err.pub.output_message = quietOutput;
    d->err.stop = options.stop;
    if (setjmp(d->err.jump)) {
        const bool unreadable = !d->source.readError.isEmpty();
        d->result.outcome = d->err.stopped ? Outcome::Stopped
                            : unreadable   ? Outcome::Unreadable
                            : d->refused   ? Outcome::Refused
                                           : Outcome::Broken;
        d->result.why = unreadable ? d->source.readError : QString::fromLatin1(d->err.message);
        d->result.image = QImage();
        return d->result;
    }
    jpeg_create_decompress(&d->cinfo);
    d->created = true;
    d->source.stream = &stream;
    d->source.pub.init_source = initSource;
    d->source.pub.fill_input_buffer = fillInput;
    d->source.pub.skip_input_data = skipInput;
    d->source.pub.resync_to_restart = jpeg_resync_to_restart;
    d->source.pub.term_source = termSource;
    d->cinfo.src = &d->source.pub;
    if (options.autoTransform) {
        d->cinfo.client_data = &d->exif;
        jpeg_set_marker_processor(&d->cinfo, JPEG_APP0 + 1, readApp1);
    }
    d->progress.pub.progress_monitor = limitScans;
    d->cinfo.progress = &d->progress.pub;
    jpeg_read_header(&d->cinfo, TRUE);

    j_decompress_ptr cinfo = &d->cinfo;
    const QSize full(int(cinfo->image_width), int(cinfo->image_height));
    d->result.fullSize = full;
    if (full != announced) {
        d->result.outcome = Outcome::Refused;
        d->result.why = QStringLiteral("its frame is %1x%2, not the %3x%4 its header announced")
                            .arg(full.width())
                            .arg(full.height())
                            .arg(announced.width())
                            .arg(announced.height());
        return d->result;
    }
    if (qint64(full.width()) * full.height() > pixelLimit) {
        d->result.outcome = Outcome::Refused;
        d->result.why = QStringLiteral("it announces %1x%2 pixels, more than %3 bytes can hold")
                            .arg(full.width())
                            .arg(full.height())
                            .arg(stream.available());
        return d->result;
    }

    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    QImage::Format format = options.colourFormat;
    if (format != QImage::Format_BGR888 && format != QImage::Format_RGB888)
        format = QImage::Format_RGB32;
    if (cinfo->num_components == 1 && options.greyStaysGrey) {
        cinfo->out_color_space = JCS_GRAYSCALE;
        format = QImage::Format_Grayscale8;
    } else {
        cinfo->out_color_space = cmyk ? JCS_CMYK : colourSpaceFor(format);
    }
    cinfo->scale_num = unsigned(scaleEighths(full, options.target, options.quickScalesOnly));
    cinfo->scale_denom = 8;
    // A reduced picture is shown smaller still: the merged upsampling and colour conversion
    // (one pass, about half the time) differs from the smooth one by less than a level there.
    if (cinfo->scale_num < 8)
        cinfo->do_fancy_upsampling = FALSE;
    jpeg_calc_output_dimensions(cinfo);
    const QSize out(int(cinfo->output_width), int(cinfo->output_height));

    // What the decode will hold: its rows, a progressive picture's coefficients (always at full
    // size), the turned or fitted copy, libjpeg's tables and row buffers and a piece of the file.
    const qint64 rows = rowBytes(format, out.width()) * out.height();
    qint64 coefficients = 0;
    if (jpeg_has_multiple_scans(cinfo))
        for (int c = 0; c < cinfo->num_components; ++c)
            coefficients += qint64(cinfo->comp_info[c].width_in_blocks) * cinfo->comp_info[c].height_in_blocks
                            * DCTSIZE2 * qint64(sizeof(JCOEF));
    d->orientation = options.autoTransform && d->exif.orientation > 0 ? d->exif.orientation : 1;
    // The segments between scans are skipped: the orientation is the header's.
    d->exif.orientation = -1;
    d->exif.segment = {};
    qint64 copies = d->orientation != 1 ? rows : 0;
    if (options.fitTarget && options.target.isValid() && !options.target.isEmpty())
        copies += rowBytes(format, options.target.width()) * options.target.height();
    const qint64 working = qint64(out.width()) * 4 * 64 + (1 << 20) + kPieceBytes;
    const qint64 need = rows + coefficients + copies + working;
    if (need > PictureDecoder::kMemoryBudget) {
        d->result.outcome = Outcome::Refused;
        d->result.why = QStringLiteral("decoding %1x%2 pixels would take %3 MB, more than %4 MB")
                            .arg(full.width())
                            .arg(full.height())
                            .arg(PictureDecoder::megabytes(need))
                            .arg(PictureDecoder::megabytes(PictureDecoder::kMemoryBudget));
        return d->result;
    }
    if (!ticket.hold(ticket.bytes() + need, options.memoryWait, options.stop)) {
        d->result.outcome = Outcome::Busy;
        d->result.why = QStringLiteral("other pictures being decoded hold the memory it needs");
        return d->result;
    }
    // libjpeg's own allocations stay within what was counted for them; past that it fails.
    cinfo->mem->max_memory_to_use = long(PictureDecoder::kMemoryBudget - rows);

    d->image = options.allocate ? options.allocate(out, format) : QImage(out, format);
    if (d->image.isNull() || d->image.size() != out || d->image.format() != format) {
        d->result.outcome = Outcome::Refused;
        d->result.why = QStringLiteral("no memory for %1x%2 pixels").arg(out.width()).arg(out.height());
        return d->result;
    }
    if (cmyk)
        d->cmykRow.resize(size_t(out.width()) * 4);
    d->refused = true; // from here a failure is libjpeg's memory cap or a damaged picture
    jpeg_start_decompress(cinfo);
    d->refused = false;
    const auto stopped = [&] {
        d->result.outcome = Outcome::Stopped;
        d->result.why = QStringLiteral("stopped");
        return d->result;
    };
    while (cinfo->output_scanline < cinfo->output_height) {
        if (options.stop.stop_requested())
            return stopped();
        const int y = int(cinfo->output_scanline);
        JSAMPROW row = cmyk ? d->cmykRow.data() : d->image.scanLine(y);
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1)
            break;
        if (cmyk)
            cmykToColour(d->cmykRow.data(), d->image.scanLine(y), out.width(), format);
    }
    jpeg_finish_decompress(cinfo);
    if (options.wholeOnly && d->source.ranDry) {
        d->result.outcome = Outcome::Broken;
        d->result.why = QStringLiteral("it is cut short");
        return d->result;
    }

    // The turn and the fitting below take a while on a large picture.
    if (options.stop.stop_requested())
        return stopped();
    QImage image = std::move(d->image);
    if (d->orientation != 1)
        image = oriented(image, d->orientation);
    if (options.fitTarget && options.target.isValid() && !options.target.isEmpty()
        && (image.width() > options.target.width() || image.height() > options.target.height()))
        image = image.scaled(options.target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    d->result.outcome = image.isNull() ? Outcome::Refused : Outcome::Decoded;
    d->result.image = std::move(image);
    return d->result;
}
