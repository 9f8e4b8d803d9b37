/*
 * Builds picture files in memory whose headers, scans, frames or side chunks ask far more of a
 * reader than their bytes suggest. The noise JPEGs come from libjpeg writing into a Sink, the PNG
 * data is deflated by zlib, and the other formats are put together from small helpers that lay out
 * integers in a fixed byte order. Most builders take sizes and return the finished bytes, so they
 * can be called in any order; the two costly results are kept in function-local statics. The case
 * lists at the end pair those bytes with a name, a suffix and whether a picture is expected, and
 * all() puts the fuzz corpus on disk ahead of the generated ones.
 */
#include "HostilePictures.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

extern "C" {
#include <jpeglib.h>
}
#include <zlib.h>

namespace {

// Collects what the encoder writes; compression stops once `limit` bytes are there.
struct Sink
{
    // Stays the first member: the library is handed only a pointer to pub, and the callbacks cast
    // that pointer back to the Sink around it.
    jpeg_destination_mgr pub;
    // Lags behind the encoder by whatever is still in buffer, so it grows 4096 bytes at a time
    // until termDestination adds the rest.
    QByteArray bytes;
    std::vector<JOCTET> buffer = std::vector<JOCTET>(4096);
    qsizetype limit = 0;
};

// Hands the library the whole buffer to fill. It runs when compression starts, and emptyBuffer
// calls it again to rewind after each flush.
void initDestination(j_compress_ptr cinfo)
{
    auto *sink = reinterpret_cast<Sink *>(cinfo->dest);
    sink->pub.next_output_byte = sink->buffer.data();
    sink->pub.free_in_buffer = sink->buffer.size();
}

// Takes the whole buffer and ignores free_in_buffer, as libjpeg calls this only when the buffer
// counts as full and may not have updated that field. Returning TRUE lets the encoder go on; FALSE
// would suspend it.
boolean emptyBuffer(j_compress_ptr cinfo)
{
    auto *sink = reinterpret_cast<Sink *>(cinfo->dest);
    sink->bytes.append(reinterpret_cast<const char *>(sink->buffer.data()), qsizetype(sink->buffer.size()));
    initDestination(cinfo);
    return TRUE;
}

// Adds the part of the last buffer that was filled: with 1000 of 4096 bytes free, 3096 are
// appended. It runs from jpeg_finish_compress, so not when encodeNoise stops early, and by then
// the full buffers already hold enough.
void termDestination(j_compress_ptr cinfo)
{
    auto *sink = reinterpret_cast<Sink *>(cinfo->dest);
    sink->bytes.append(reinterpret_cast<const char *>(sink->buffer.data()),
                       qsizetype(sink->buffer.size() - sink->pub.free_in_buffer));
}

// Noise rows, `limit` bytes of output at most (0: the whole picture); colour or grey.
QByteArray encodeNoise(int width, int height, bool progressive, qsizetype limit, int components = 3)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    // Has to be in place before jpeg_create_compress, which can already report errors. The
    // standard handler ends the process on a fatal one, so a width of 0 stops the test program and
    // does not come back as empty bytes.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    Sink sink;
    sink.limit = limit;
    sink.pub.init_destination = initDestination;
    sink.pub.empty_output_buffer = emptyBuffer;
    sink.pub.term_destination = termDestination;
    cinfo.dest = &sink.pub;
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Reads in_color_space, so that is set above; it also resets the quality tables and the scan
    // script, so the quality and the progression must follow it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 75, TRUE);
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * size_t(components));
    // The fixed seed gives the same picture for the same arguments on each run, so a failing test
    // can be repeated.
    QRandomGenerator random(7);
    bool whole = true;
    while (cinfo.next_scanline < cinfo.image_height) {
        // Fills four bytes for each random number, low byte first so that the byte order of the
        // machine does not matter. What is left of a row whose length is no multiple of four stays
        // zero: 3 colour pixels are 9 bytes, of which 8 get noise.
        for (size_t i = 0; i + 4 <= row.size(); i += 4)
            qToLittleEndian<quint32>(random.generate(), row.data() + i);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
        // Sees only flushed buffers. For a limit of 71680 bytes, 17 buffers (69632) are too few,
        // so it stops at 18 (73728) or later and the result is trimmed on return. A progressive
        // encoder writes its scans in jpeg_finish_compress, so there the limit does no more than
        // trim.
        if (limit > 0 && sink.bytes.size() >= limit) {
            whole = false;
            break;
        }
    }
    // Finishing with rows still missing is a fatal error in libjpeg, so a picture cut short is
    // only destroyed.
    if (whole)
        jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return limit > 0 ? sink.bytes.left(limit) : sink.bytes;
}

// A progressive JPEG's headers and tables, then its first (DC) scan again and again.
QByteArray repeatFirstScan(const QByteArray &jpeg, int scans)
{
    // Needs two scan markers, as the second one tells where the first scan ends. A baseline JPEG
    // from encodeNoise has a single scan and gives an empty result.
    const qsizetype first = jpeg.indexOf(QByteArrayView("\xFF\xDA", 2));
    const qsizetype second = jpeg.indexOf(QByteArrayView("\xFF\xDA", 2), first + 2);
    if (first < 0 || second < 0)
        return {};
    QByteArray out = jpeg.left(first);
    // Runs up to the second marker, so whatever the encoder put between the two scans, such as
    // Huffman tables, is repeated along with the first scan.
    const QByteArray scan = jpeg.mid(first, second - first);
    for (int i = 0; i < scans; ++i)
        out += scan;
    return out + QByteArray("\xFF\xD9", 2);
}

// Keeps the low 16 bits only: 258 becomes 02 01, and 65536 becomes 00 00. Starting from a
// QByteArray makes each + append a byte, where two chars would be added as numbers.
QByteArray le16(int v)
{
    return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF);
}

// 16000 (0x3E80) becomes 80 3E 00 00. The value is unsigned, so the last shift brings in zeros and
// needs no mask.
QByteArray le32(quint32 v)
{
    return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF) + char((v >> 16) & 0xFF) + char(v >> 24);
}

// One field of a little-endian TIFF directory holding a single SHORT (3) or LONG (4).
QByteArray tiffField(int tag, int type, quint32 value)
{
    // The result has to be 12 bytes (2 + 2 + 4 + 4), as the TIFF builders compute their offsets
    // from that size. A SHORT takes the first two bytes of the value slot and zeros fill the rest,
    // so a value above 65535 loses its upper half.
    return le16(tag) + le16(type) + le32(1) + (type == 3 ? le16(int(value)) + le16(0) : le32(value));
}

QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

// Drops everything above 24 bits; 16383 becomes FF 3F 00.
QByteArray le24(quint32 v)
{
    return le16(int(v & 0xFFFF)) + char((v >> 16) & 0xFF);
}

// A RIFF file of the given chunks (each padded to an even length).
QByteArray riff(const char *form, const std::vector<std::pair<const char *, QByteArray>> &chunks)
{
    QByteArray body(form, 4);
    for (const auto &[type, data] : chunks) {
        // The size names the data without its padding byte, while the outer RIFF size counts the
        // padding and the form name. A single VP8L chunk of 21 bytes gives 4 + 8 + 21 + 1 = 34
        // there, in a file of 42 bytes. Form and type must have at least four characters.
        body += QByteArray(type, 4) + le32(quint32(data.size())) + data;
        if (data.size() % 2)
            body += '\0';
    }
    return QByteArray("RIFF") + le32(quint32(body.size())) + body;
}

// The data of a lossless WebP bitstream of width x height: its header and a few bytes more.
QByteArray losslessBitstream(int width, int height)
{
    // Each side is stored less one in 14 bits, so 16384 is the largest that fits; a greater height
    // would spill into the alpha bit. For 16 x 16 the value is 15 | 15 << 14 | 1 << 28 =
    // 0x1003C00F.
    const quint32 bits = quint32(width - 1) | quint32(height - 1) << 14 | 1u << 28; // alpha used, version 0
    return QByteArray(1, '\x2F') + le32(bits) + QByteArray(16, '\0');
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    // The checksum covers type and data but not the length, and the length counts the data alone.
    // An empty chunk such as IEND therefore takes 12 bytes. With a matching checksum a reader goes
    // on to the chunk's content and does not stop at its frame.
    const QByteArray body = QByteArray(type, 4) + data;
    return be32(quint32(data.size())) + body
           + be32(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty bytes as an empty file, so the caller
    // cannot tell the two apart.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QByteArray HostilePictures::noiseJpeg(int width, int height, bool progressive)
{
    return encodeNoise(width, height, progressive, 0);
}

QByteArray HostilePictures::cutBaselineJpeg(int side, int bytes)
{
    // The encoder stops soon after enough bytes are out, so a side of 16000 does not cost the 768
    // MB of noise the whole picture would need, yet the header written first names the full size.
    // With bytes at 0 there is no limit and the whole picture is encoded.
    return encodeNoise(side, side, false, bytes);
}

QByteArray HostilePictures::cutProgressiveJpeg(int side, int bytes)
{
    // A progressive encoder holds the whole picture before it writes a scan: a small one's
    // tables and scans, under a frame that claims the large size.
    QByteArray jpeg = encodeNoise(512, 512, true, 0);
    const qsizetype sof = jpeg.indexOf(QByteArrayView("\xFF\xC2", 2));
    if (sof < 0)
        return {};
    // After the two marker bytes come a length of two bytes and a precision of one, so the height
    // is at 5 and the width at 7. Both are 16 bits wide, and a side above 65535 wraps.
    qToBigEndian<quint16>(quint16(side), jpeg.data() + sof + 5);
    qToBigEndian<quint16>(quint16(side), jpeg.data() + sof + 7);
    // Each pass appends everything from the first scan to the current end, earlier copies
    // included, so the size nearly doubles each time. A picture already long enough skips this and
    // is only cut.
    while (jpeg.size() < bytes)
        jpeg.append(jpeg.mid(jpeg.indexOf(QByteArrayView("\xFF\xDA", 2))));
    return jpeg.left(bytes);
}

QByteArray HostilePictures::flatPng(int side)
{
    return flatPng(side, side, 8, 0);
}

QByteArray HostilePictures::flatPng(int width, int height, int bitDepth, int colourType)
{
    QByteArray ihdr = be32(quint32(width)) + be32(quint32(height));
    ihdr += QByteArray(1, char(bitDepth)) + char(colourType) + QByteArray(3, '\0'); // no interlace
    // Sets the length of a row below: 4000 pixels of 16-bit RGBA take 1 + (4000 * 4 * 16 + 7) / 8
    // = 32001 bytes. The 7 rounds up for depths under 8 bits, so 10 pixels of 1-bit grey take 1 +
    // 2 bytes.
    const int samples = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    z_stream z{};
    // Runs of one byte: the best deflate does with them, in half the time of its general search.
    deflateInit2(&z, 9, Z_DEFLATED, 15, 9, Z_RLE);
    // Filter byte 0, then black (and transparent).
    const QByteArray row(1 + (qsizetype(width) * samples * bitDepth + 7) / 8, '\0');
    QByteArray idat;
    std::vector<Bytef> out(1 << 16);
    // Runs height + 1 times: the extra round has no input and asks deflate to finish, which writes
    // the end of the stream. The same row is fed each time, so memory stays small however high the
    // picture is.
    for (int y = 0; y <= height; ++y) {
        const bool last = y == height;
        z.next_in = last ? nullptr : reinterpret_cast<Bytef *>(const_cast<char *>(row.constData()));
        z.avail_in = last ? 0 : uInt(row.size());
        // A full output buffer may mean that deflate holds more, so it is called again until it
        // leaves room. If nothing was waiting after all, that call writes nothing and the loop
        // ends.
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            idat.append(reinterpret_cast<const char *>(out.data()), qsizetype(out.size() - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", idat)
           + pngChunk("IEND", {});
}

QByteArray HostilePictures::screenGif(int side, int imageSide)
{
    const int image = imageSide > 0 ? imageSide : side;
    // The flag 0x80 announces a global table of two colours and has to agree with the six bytes of
    // colours that follow. The sides are plain 16-bit numbers, so the file stays at 35 bytes for
    // any size.
    return QByteArray("GIF89a") + le16(side) + le16(side) + char(0x80) + '\0' + '\0'
           + QByteArray("\xFF\0\0\xFF\xFF\xFF", 6) + ',' + le16(0) + le16(0) + le16(image) + le16(image) + '\0'
           + QByteArray("\x02\x02\x44\x01\0", 5) + ';';
}

QByteArray HostilePictures::manyScanJpeg(int scans)
{
    return repeatFirstScan(encodeNoise(64, 64, true, 0), scans);
}

QByteArray HostilePictures::manyScanJpeg(int side, int scans)
{
    // One scan of this small picture codes 8 x 8 = 64 blocks. Once the frame claims a side of
    // 10000, a decoder walks 1250 x 1250 = 1,562,500 blocks for each scan. The size is patched
    // before the scans are repeated, so the frame header is written once.
    QByteArray jpeg = encodeNoise(64, 64, true, 0, 1);
    const qsizetype sof = jpeg.indexOf(QByteArrayView("\xFF\xC2", 2));
    if (sof < 0)
        return {};
    qToBigEndian<quint16>(quint16(side), jpeg.data() + sof + 5);
    qToBigEndian<quint16>(quint16(side), jpeg.data() + sof + 7);
    return repeatFirstScan(jpeg, scans);
}

QByteArray HostilePictures::animatedGif(int side, int frames)
{
    QByteArray gif = QByteArray("GIF89a") + le16(side) + le16(side) + char(0x80) + '\0' + '\0'
                     + QByteArray("\xFF\0\0\xFF\xFF\xFF", 6);
    // Loop for ever, as an animation does.
    gif += QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01\0\0\0", 19);
    // A frame adds 23 bytes whatever the side. 5000 frames of 2000 square make a file of about 115
    // KB, while composing them all would touch 20 billion pixels.
    for (int i = 0; i < frames; ++i) {
        gif += QByteArray("\x21\xF9\x04\x00\x01\x00\x00\x00", 8); // 10 ms, no disposal
        // The whole screen; two-bit codes: clear, colour 0, end (the rest left as it was).
        gif += ',' + le16(0) + le16(0) + le16(side) + le16(side) + '\0' + QByteArray("\x02\x02\x44\x01\0", 5);
    }
    return gif + ';';
}

QByteArray HostilePictures::manyDirectoryTiff(int directories, int side)
{
    // Must match the number of tiffField calls below, as the directory size and every offset
    // derive from it.
    constexpr int fields = 9;
    const quint32 directoryBytes = 2 + fields * 12 + 4;
    const quint32 pixels = quint32(side) * quint32(side);
    // An odd number of pixels gets a padding byte so that the next directory starts at an even
    // offset, as TIFF requires. For a side of 16 this is 114 + 256 = 370 bytes, which puts
    // directory 2 at 8 + 2 * 370 = 748.
    const quint32 each = directoryBytes + pixels + (pixels & 1);
    QByteArray out = QByteArray("II*\0", 4) + le32(8);
    for (int i = 0; i < directories; ++i) {
        const quint32 at = 8 + quint32(i) * each;
        const quint32 data = at + directoryBytes;
        out += le16(fields);
        out += tiffField(256, 4, quint32(side)) + tiffField(257, 4, quint32(side)) + tiffField(258, 3, 8)
               + tiffField(259, 3, 1) + tiffField(262, 3, 1) + tiffField(273, 4, data) + tiffField(277, 3, 1)
               + tiffField(278, 4, quint32(side)) + tiffField(279, 4, pixels);
        // Links to the directory that follows this one's pixels; 0 in the last one ends the chain.
        out += le32(i + 1 < directories ? at + each : 0);
        // The shade runs from 64 to 127 and then starts again, so neighbouring pictures differ.
        out += QByteArray(qsizetype(pixels), char(0x40 + i % 64));
        if (pixels & 1)
            out += '\0';
    }
    return out;
}

QByteArray HostilePictures::claimingPng(quint32 width, quint32 height, int bitDepth)
{
    QByteArray ihdr = be32(width) + be32(height);
    ihdr += QByteArray(1, char(bitDepth)) + char(6) + QByteArray(3, '\0');
    // The sixteen zero bytes are no zlib stream, but their checksum is right: the header and the
    // chunks read well, and decoding fails only when the pixels are inflated.
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", QByteArray(16, '\0'))
           + pngChunk("IEND", {});
}

QByteArray HostilePictures::claimingTga(int width, int height)
{
    QByteArray header(18, '\0');
    header[2] = 10; // run-length true colour
    header[12] = char(width & 0xFF), header[13] = char(width >> 8);
    header[14] = char(height & 0xFF), header[15] = char(height >> 8);
    header[16] = 24;
    header[17] = 0x20; // top row first
    // The eight runs cover 1024 pixels in 32 bytes, so the file is 50 bytes long whatever size its
    // header claims.
    QByteArray runs;
    for (int i = 0; i < 8; ++i)
        runs += QByteArray("\xFF\x20\x40\x60", 4); // 128 pixels of one colour each
    return header + runs;
}

QByteArray HostilePictures::claimingPcx(int width, int height)
{
    QByteArray header(128, '\0');
    header[0] = 0x0A, header[1] = 5, header[2] = 1, header[3] = 8;
    const auto put16 = [&](int at, int v) { header[at] = char(v & 0xFF), header[at + 1] = char((v >> 8) & 0xFF); };
    // The corners are inclusive and the first one stays at 0, so the last column and row are the
    // sides less one.
    put16(8, width - 1);
    put16(10, height - 1);
    put16(12, 72);
    put16(14, 72);
    header[65] = 1;
    put16(66, width);
    put16(68, 2);
    QByteArray runs;
    for (int i = 0; i < 16; ++i)
        runs += QByteArray("\xFF\x80", 2); // 63 bytes of one value each
    return header + runs;
}

QByteArray HostilePictures::claimingRas(quint32 width, quint32 height)
{
    // Eight words of header, 32 bytes in all. The runs after it add 48 bytes that stand for 4096
    // pixels.
    QByteArray out = be32(0x59a66a95) + be32(width) + be32(height) + be32(8) + be32(0) + be32(2) + be32(0) + be32(0);
    for (int i = 0; i < 16; ++i)
        out += QByteArray("\x80\xFF\x40", 3); // 256 bytes of one value each
    return out;
}

QByteArray HostilePictures::icoHolding(const QByteArray &picture, int announcedSide)
{
    const char side = char(announcedSide >= 256 ? 0 : announcedSide); // 0 is 256
    // The picture starts at byte 22, after 6 bytes of header and the single entry of 16 bytes. The
    // entry's sides come from announcedSide and are not compared with the picture's own.
    return le16(0) + le16(1) + le16(1) + side + side + '\0' + '\0' + le16(1) + le16(32)
           + le32(quint32(picture.size())) + le32(22) + picture;
}

QByteArray HostilePictures::icnsHolding(const QByteArray &png)
{
    // Both sizes count their own 8 bytes of type and length: a PNG of 100 bytes gives an element
    // of 108 and a file of 116.
    const QByteArray element = QByteArray("ic10") + be32(quint32(8 + png.size())) + png;
    return QByteArray("icns") + be32(quint32(8 + element.size())) + element;
}

QByteArray HostilePictures::bmpHolding(const QByteArray &picture, int announcedSide)
{
    // Chooses the compression code below, 5 for PNG and 4 for JPEG; anything without the PNG
    // signature is labelled a JPEG. The data starts at 54, after a file header of 14 bytes and an
    // info header of 40.
    const bool png = picture.startsWith("\x89PNG");
    return QByteArray("BM") + le32(quint32(54 + picture.size())) + le32(0) + le32(54) + le32(40)
           + le32(quint32(announcedSide)) + le32(quint32(announcedSide)) + le16(1) + le16(0)
           + le32(png ? 5 : 4) + le32(quint32(picture.size())) + le32(3780) + le32(3780) + le32(0) + le32(0)
           + picture;
}

QByteArray HostilePictures::lossyWebp(int width, int height)
{
    // Key frame, version 0, shown, a first partition of 16 bytes; the start code; the sides
    // (no upscaling); then a few bytes of partition.
    const quint32 tag = 0u | 0u << 1 | 1u << 4 | 16u << 5;
    // The tag is 16 + 512 = 528, written as 10 02 00. Each side has 14 bits and the two above them
    // select upscaling, so a side over 16383 would change the scale.
    const QByteArray frame = le24(tag) + QByteArray("\x9D\x01\x2A", 3) + le16(width) + le16(height)
                             + QByteArray(32, '\0');
    return riff("WEBP", {{"VP8 ", frame}});
}

QByteArray HostilePictures::losslessWebp(int width, int height)
{
    return riff("WEBP", {{"VP8L", losslessBitstream(width, height)}});
}

QByteArray HostilePictures::animatedWebp(int width, int height, int frames)
{
    // Animation and alpha; the canvas; a white background, looping for ever.
    const QByteArray header = QByteArray(1, char(0x12)) + QByteArray(3, '\0') + le24(quint32(width - 1))
                              + le24(quint32(height - 1));
    // The extended header has to be the first chunk, and its animation flag calls for the ANIM
    // chunk ahead of the frames.
    std::vector<std::pair<const char *, QByteArray>> chunks{{"VP8X", header},
                                                            {"ANIM", QByteArray("\xFF\xFF\xFF\xFF\0\0", 6)}};
    const QByteArray bitstream = losslessBitstream(width, height);
    // Each frame sits at offset 0, 0 and covers the canvas for 10 ms. It carries its own VP8L
    // chunk, so the 16384 limit of the lossless bitstream holds here too, although the canvas
    // fields have 24 bits.
    const QByteArray frame = le24(0) + le24(0) + le24(quint32(width - 1)) + le24(quint32(height - 1)) + le24(10)
                             + '\0' + QByteArray("VP8L") + le32(quint32(bitstream.size())) + bitstream;
    for (int i = 0; i < frames; ++i)
        chunks.emplace_back("ANMF", frame);
    return riff("WEBP", chunks);
}

QByteArray HostilePictures::gradientPng()
{
    QByteArray rows;
    for (int y = 0; y < 64; ++y) {
        rows += '\0'; // no filter
        // The largest values are 63 * 4 = 252 and (63 + 63) * 2 = 252, so no channel wraps and the
        // gradient stays smooth.
        for (int x = 0; x < 64; ++x)
            rows += QByteArray(1, char(x * 4)) + char(y * 4) + char((x + y) * 2);
    }
    // compressBound gives the most that compress2 can need, so it cannot run out of room. length
    // goes in as the capacity and comes back as the size used; without the truncate the chunk
    // would end in leftover zeros.
    QByteArray idat(qsizetype(compressBound(uLong(rows.size()))), '\0');
    uLongf length = uLongf(idat.size());
    compress2(reinterpret_cast<Bytef *>(idat.data()), &length, reinterpret_cast<const Bytef *>(rows.constData()),
              uLong(rows.size()), 9);
    idat.truncate(qsizetype(length));
    const QByteArray ihdr = be32(64) + be32(64) + QByteArray("\x08\x02\0\0\0", 5);
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", idat) + pngChunk("IEND", {});
}

namespace {

// Just under what the PNG library inflates of one chunk (8,000,000 bytes with its keyword), deflated
// once: 8 KB.
const QByteArray &deflatedText()
{
    // Made on the first call and kept until the program ends, so the returned reference stays
    // valid and the many callers do not deflate 8 MB each time.
    static const QByteArray deflated = [] {
        const QByteArray text(7990000, 'A');
        QByteArray out(qsizetype(compressBound(uLong(text.size()))), '\0');
        uLongf length = uLongf(out.size());
        compress2(reinterpret_cast<Bytef *>(out.data()), &length, reinterpret_cast<const Bytef *>(text.constData()),
                  uLong(text.size()), 9);
        out.truncate(qsizetype(length));
        return out;
    }();
    return deflated;
}

} // namespace

QByteArray HostilePictures::pngBeside(const QByteArray &png, const char *chunk, const QByteArray &data, int chunks)
{
    // Byte 33 is the end of IHDR: the signature, then 12 bytes of length, type and checksum around
    // 13 of data. IHDR must come first in a PNG, so the new chunks go right behind it and a reader
    // meets them before the pixels.
    const qsizetype afterHeader = 8 + 12 + 13;
    QByteArray beside;
    for (int i = 0; i < chunks; ++i)
        beside += pngChunk(chunk, data);
    return png.left(afterHeader) + beside + png.mid(afterHeader);
}

QByteArray HostilePictures::besideData(const char *chunk)
{
    // Only four characters are compared. The prefixes below contain zero bytes, so their lengths
    // are given explicitly; without them the QByteArray would end at the first zero.
    const QByteArrayView type(chunk, 4);
    // Keyword (or profile name) and its end, then: iTXt's compression flag and method and its
    // empty language and translated keyword; zTXt's and iCCP's method; tEXt's text as it is.
    if (type == "iTXt")
        return QByteArray("Comment\0\x01\0\0\0", 12) + deflatedText();
    if (type == "tEXt")
        return QByteArray("Comment\0", 8) + QByteArray(7990000, 'A');
    // Both names have seven letters, so 9 covers either with its end and the method byte. A type
    // not handled above, other than iCCP, gets the zTXt form.
    return QByteArray(type == "iCCP" ? "Profile\0\0" : "Comment\0\0", 9) + deflatedText();
}

QByteArray HostilePictures::textChunkPng(int chunks, bool international)
{
    const char *type = international ? "iTXt" : "zTXt";
    // Twelve chunks inflate to 12 * 7,990,000 bytes, about 96 MB, beside 12 KB of pixels.
    return pngBeside(gradientPng(), type, besideData(type), chunks);
}

QByteArray HostilePictures::longFieldTiff(quint16 tag, quint16 type, quint32 fieldBytes)
{
    constexpr int side = 64;
    constexpr quint32 pixels = side * side;
    constexpr int count = 10;
    // The pixels start at 8 + 2 + 120 + 4 = 134 and end at 4230, which is also the length of the
    // returned bytes. The long field therefore starts exactly where the padding of writePadded
    // will. count must match the list below.
    const quint32 data = 8 + 2 + count * 12 + 4;
    const quint32 fieldAt = data + pixels;
    std::vector<std::pair<int, QByteArray>> fields{
        {256, tiffField(256, 4, side)},  {257, tiffField(257, 4, side)}, {258, tiffField(258, 3, 8)},
        {259, tiffField(259, 3, 1)},     {262, tiffField(262, 3, 1)},   {273, tiffField(273, 4, data)},
        {277, tiffField(277, 3, 1)},     {278, tiffField(278, 4, side)}, {279, tiffField(279, 4, pixels)},
        {tag, le16(tag) + le16(type) + le32(fieldBytes) + le32(fieldAt)},
    };
    // TIFF wants its fields in ascending order of tag, and the caller's tag can fall anywhere: 270
    // belongs between 262 and 273. The length is written as the field's count, which is right for
    // types of one byte a value, such as ASCII and UNDEFINED.
    std::sort(fields.begin(), fields.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QByteArray out = QByteArray("II*\0", 4) + le32(8) + le16(count);
    for (const auto &field : fields)
        out += field.second;
    out += le32(0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            out += char(x * 2 + y * 2);
    return out;
}

QByteArray HostilePictures::manyApp1Jpeg(int segments, int exifAt, int orientation)
{
    const QByteArray jpeg = encodeNoise(64, 48, false, 0);
    const qsizetype sof = jpeg.indexOf(QByteArrayView("\xFF\xC0", 2));
    if (sof < 0)
        return {};
    // The segment's length counts its own two bytes but not the marker. Three components give 17,
    // so the frame header ends at sof + 19. The uchar casts keep bytes above 127 from turning
    // negative.
    const qsizetype afterFrame = sof + 2 + ((uchar(jpeg[sof + 2]) << 8) | uchar(jpeg[sof + 3]));
    // A little-endian EXIF block of one field: the orientation.
    const QByteArray exif = QByteArray("Exif\0\0II*\0", 10) + le32(8) + le16(1) + tiffField(0x112, 3, quint32(orientation))
                            + le32(0);
    // A segment's length is at most 65535 and includes its own two bytes, which leaves 65533 for
    // the body.
    QByteArray filler(65533, 'x');
    QByteArray beside;
    for (int i = 0; i < segments; ++i) {
        // The EXIF block is 32 bytes, padded with zeros to the size of the filler, so all segments
        // are equally long. An exifAt of -1, or one past the last segment, leaves them all as
        // filler.
        const QByteArray body = i == exifAt ? exif + QByteArray(65533 - exif.size(), '\0') : filler;
        beside += QByteArray("\xFF\xE1\xFF\xFF", 4) + body;
    }
    return jpeg.left(afterFrame) + beside + jpeg.mid(afterFrame);
}

std::vector<HostilePictures::Case> HostilePictures::besideThePixels()
{
    // 419,430,400 bytes, of which none are held in memory: the case carries 4230 bytes, and only a
    // file written through writePadded with paddedTo has the length the field names.
    constexpr quint32 description = 400u << 20;
    const QByteArray tiff = longFieldTiff(270, 2, description);
    return {
        {QStringLiteral("64 square PNG of 12 zTXt chunks inflating to 96 MB"), QStringLiteral("png"),
         textChunkPng(12, false), true},
        {QStringLiteral("64 square PNG of 12 iTXt chunks inflating to 96 MB"), QStringLiteral("png"),
         textChunkPng(12, true), true},
        {QStringLiteral("64 square TIFF whose description is 400 MB"), QStringLiteral("tif"), tiff, true,
         tiff.size() + qint64(description)},
    };
}

bool HostilePictures::writePadded(const QString &path, const QByteArray &picture, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(picture) != picture.size())
        return false;
    // Closing writes out what QFile still buffers, so the length is changed on a file that already
    // has the picture. Taking the larger of the two sizes keeps a size of 0 from cutting it.
    file.close();
    // Only the length grows: the zeros past the picture are a hole the file system never stores.
    return ::truncate(QFile::encodeName(path).constData(), off_t(std::max<qint64>(size, picture.size()))) == 0;
}

QByteArray HostilePictures::sampleHeavyTiff(int width, int height, int samples, int tileSide)
{
    std::vector<QByteArray> fields{
        tiffField(256, 4, quint32(width)),
        tiffField(257, 4, quint32(height)),
        tiffField(258, 3, 8),
        tiffField(259, 3, 1),                   // not compressed
        tiffField(262, 3, samples == 3 ? 2 : 1), // RGB or grey with extra samples
    };
    const quint32 data = 8 + 2 + 10 * 12 + 4; // the few bytes of pixels after the directory
    // A whole tile of 16384 square RGB is 805 MB even when the picture is 16 x 16, and one strip
    // of 12 x 524288 pixels with 65535 samples is about 412 GB. In both layouts the fields are
    // added in ascending order of tag.
    if (tileSide > 0) {
        fields.push_back(tiffField(277, 3, quint32(samples)));
        fields.push_back(tiffField(322, 4, quint32(tileSide)));
        fields.push_back(tiffField(323, 4, quint32(tileSide)));
        fields.push_back(tiffField(324, 4, data));
        fields.push_back(tiffField(325, 4, 16));
    } else {
        fields.push_back(tiffField(273, 4, data));
        fields.push_back(tiffField(277, 3, quint32(samples)));
        fields.push_back(tiffField(278, 4, quint32(height)));
        fields.push_back(tiffField(279, 4, 16));
    }
    QByteArray out = QByteArray("II*\0", 4) + le32(8) + le16(int(fields.size()));
    for (const QByteArray &field : fields)
        out += field;
    out += le32(0); // no further directory
    // The tiled layout has ten fields and ends at 134; the strip layout has nine and ends at 122,
    // so twelve zeros bring its pixels to the offset already written in its field.
    out.resize(qsizetype(data), '\0');
    return out + QByteArray(16, char(0x80));
}

QByteArray HostilePictures::oldJpegTiff(const QByteArray &jpeg, int width, int height, bool strip)
{
    // The directory's fields; the places of the bits per sample and of the JPEG are set below.
    std::vector<QByteArray> fields{
        tiffField(256, 4, quint32(width)),
        tiffField(257, 4, quint32(height)),
        le16(258) + le16(3) + le32(3) + le32(0),
        tiffField(259, 3, 6), // old-style JPEG
        tiffField(262, 3, 6), // YCbCr
    };
    // The strip's fields are added in two places to keep the tags ascending around 277. They raise
    // the count from 9 to 12, which is why offsets are worked out only once the list is complete.
    if (strip)
        fields.push_back(tiffField(273, 4, 0));
    fields.push_back(tiffField(277, 3, 3));
    if (strip) {
        fields.push_back(tiffField(278, 4, quint32(height)));
        fields.push_back(tiffField(279, 4, quint32(jpeg.size())));
    }
    fields.push_back(tiffField(513, 4, 0)); // JPEGInterchangeFormat
    fields.push_back(tiffField(514, 4, quint32(jpeg.size())));
    fields.push_back(le16(530) + le16(3) + le32(2) + le16(2) + le16(2)); // YCbCr subsampling 2 x 2
    // Three SHORTs do not fit the four-byte value slot, so they are stored after the directory and
    // the JPEG follows them. Without a strip that is 122 and 128, with one 158 and 164.
    const quint32 bits = 8 + 2 + quint32(fields.size()) * 12 + 4;
    const quint32 data = bits + 6;
    QByteArray out = QByteArray("II*\0", 4) + le32(8) + le16(int(fields.size()));
    for (QByteArray field : fields) {
        // Reads the tag back from the field's first two bytes to find those still holding a
        // placeholder offset. The strip and the interchange field both get the offset of the one
        // JPEG.
        const int tag = uchar(field[0]) | uchar(field[1]) << 8;
        if (tag == 258)
            field = le16(258) + le16(3) + le32(3) + le32(bits);
        else if (tag == 273 || tag == 513)
            field = tiffField(tag, 4, data);
        out += field;
    }
    out += le32(0); // no further directory
    out += le16(8) + le16(8) + le16(8);
    return out + jpeg;
}

namespace {

// The 16000 square grey PNG, made once: deflating its 256 MB of rows takes a while.
const QByteArray &hugeFlatPng()
{
    // The first caller pays for the deflating; later ones share the same bytes, as QByteArray
    // copies are cheap until written to.
    static const QByteArray png = HostilePictures::flatPng(16000);
    return png;
}

} // namespace

std::vector<HostilePictures::Case> HostilePictures::generated()
{
    constexpr int side = 16000;
    constexpr int cut = 70 * 1024;
    // A cut baseline JPEG decodes row by row, so an eighth of it is shown; the others would
    // take more than a picture may at any scale their formats offer.
    return {
        {QStringLiteral("16000 square baseline JPEG cut at 70 KB"), QStringLiteral("jpg"), cutBaselineJpeg(side, cut),
         true},
        {QStringLiteral("16000 square progressive JPEG cut at 70 KB"), QStringLiteral("jpg"),
         cutProgressiveJpeg(side, cut), false},
        {QStringLiteral("16000 square grey PNG"), QStringLiteral("png"), hugeFlatPng(), false},
        {QStringLiteral("35-byte GIF of one pixel on a 16000 square screen"), QStringLiteral("gif"), screenGif(side, 1),
         false},
        // The TIFF library decodes a strip or a tile whole, whatever the picture's own size.
        {QStringLiteral("TIFF of 12 x 524288 pixels of 65535 samples in one strip"), QStringLiteral("tif"),
         sampleHeavyTiff(12, 524288, 65535, 0), false},
        {QStringLiteral("16 square RGB TIFF in one tile of 16384 square"), QStringLiteral("tif"),
         sampleHeavyTiff(16, 16, 3, 16384), false},
    };
}

std::vector<HostilePictures::Case> HostilePictures::beyondTheirClaims()
{
    // Held here because three containers below wrap this PNG and two wrap the JPEG.
    const QByteArray hugePng = hugeFlatPng();
    const QByteArray jpeg = cutBaselineJpeg(16000, 70 * 1024);
    return {
        {QStringLiteral("icon announcing 256 square holding a 16000 square PNG"), QStringLiteral("ico"),
         icoHolding(hugePng, 256), false},
        {QStringLiteral("icon announcing 16 square holding a 16000 square JPEG"), QStringLiteral("ico"),
         icoHolding(jpeg, 16), false},
        {QStringLiteral("Apple icon holding a 16000 square PNG"), QStringLiteral("icns"), icnsHolding(hugePng), false},
        {QStringLiteral("BMP of 256 square holding a 16000 square PNG"), QStringLiteral("bmp"),
         bmpHolding(hugePng, 256), false},
        {QStringLiteral("BMP of 256 square holding a 16000 square JPEG"), QStringLiteral("bmp"),
         bmpHolding(jpeg, 256), false},
        {QStringLiteral("lossy WebP of 16383 square"), QStringLiteral("webp"), lossyWebp(16383, 16383), false},
        {QStringLiteral("lossless WebP of 16384 square"), QStringLiteral("webp"), losslessWebp(16384, 16384), false},
        {QStringLiteral("WebP of 100 frames of 16384 square"), QStringLiteral("webp"), animatedWebp(16384, 16384, 100),
         false},
        {QStringLiteral("small WebP"), QStringLiteral("webp"), losslessWebp(16, 16), false},
        // Each scan is a pass over every block: 499 of 1.5 million blocks.
        {QStringLiteral("10000 square progressive JPEG of 499 scans"), QStringLiteral("jpg"), manyScanJpeg(10000, 499),
         false},
        // 64 bits a pixel, then 32 beside them: 192 MB, within a picture's budget.
        {QStringLiteral("4000 square 16-bit RGBA PNG"), QStringLiteral("png"), flatPng(4000, 4000, 16, 6), true},
        // 432 MB: past it.
        {QStringLiteral("6000 square 16-bit RGBA PNG"), QStringLiteral("png"), flatPng(6000, 6000, 16, 6), false},
        // The first frame is the picture shown: one frame composed on the screen, whatever follow.
        {QStringLiteral("GIF of 5000 frames of 2000 square"), QStringLiteral("gif"), animatedGif(2000, 5000), true},
        {QStringLiteral("GIF of 3 frames of 64 square"), QStringLiteral("gif"), animatedGif(64, 3), true},
        {QStringLiteral("1-pixel GIF screen holding a 16000 square frame"), QStringLiteral("gif"), screenGif(1, 16000),
         false},
        {QStringLiteral("TIFF of 3000 directories"), QStringLiteral("tif"), manyDirectoryTiff(3000), true},
        {QStringLiteral("TGA claiming 65535 square"), QStringLiteral("tga"), claimingTga(65535, 65535), false},
        {QStringLiteral("PCX claiming 65535 square"), QStringLiteral("pcx"), claimingPcx(65535, 65535), false},
        {QStringLiteral("Sun raster claiming 100000 square"), QStringLiteral("ras"), claimingRas(100000, 100000),
         false},
    };
}

std::vector<HostilePictures::Case> HostilePictures::all()
{
    std::vector<Case> cases;
    const QDir corpus(QStringLiteral(LUMARO_FUZZ_CORPUS));
    // Sorting by name keeps the order of cases the same on each machine. If the corpus folder does
    // not exist the list is empty, and only the generated pictures remain.
    for (const QString &folder : corpus.entryList({QStringLiteral("image_*")}, QDir::Dirs, QDir::Name)) {
        const QDir dir(corpus.filePath(folder));
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
            // The seeds are real pictures; the run-length BMP of 104 bytes claiming 62983 pixels
            // a row is a kept find; later finds are neither.
            const QString stem = QFileInfo(name).completeBaseName();
            // Stays unset for a name not listed below, so a new find can be dropped into the
            // corpus without an expected result. The match is on the name without its last suffix,
            // in whichever image_ folder it lies.
            std::optional<bool> shown;
            if (QStringList{QStringLiteral("colour"), QStringLiteral("grey"), QStringLiteral("mono"),
                            QStringLiteral("rle8")}
                    .contains(stem))
                shown = true;
            else if (stem == QStringLiteral("topdown-rle-wide"))
                shown = false;
            cases.push_back({folder + QLatin1Char('/') + name, QFileInfo(name).suffix(), readFile(dir.filePath(name)), shown});
        }
    }
    // Moving is fine here, as the loop works on a temporary list that nothing else uses. The cases
    // of beyondTheirClaims and besideThePixels are not added; a test asks for those separately.
    for (Case &c : generated())
        cases.push_back(std::move(c));
    return cases;
}
