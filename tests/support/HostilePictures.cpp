#include "HostilePictures.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>

#include <cstdio>
#include <vector>

extern "C" {
#include <jpeglib.h>
}
#include <zlib.h>

namespace {

// Collects what the encoder writes; compression stops once `limit` bytes are there.
struct Sink
{
    jpeg_destination_mgr pub;
    QByteArray bytes;
    std::vector<JOCTET> buffer = std::vector<JOCTET>(4096);
    qsizetype limit = 0;
};

void initDestination(j_compress_ptr cinfo)
{
    auto *sink = reinterpret_cast<Sink *>(cinfo->dest);
    sink->pub.next_output_byte = sink->buffer.data();
    sink->pub.free_in_buffer = sink->buffer.size();
}

boolean emptyBuffer(j_compress_ptr cinfo)
{
    auto *sink = reinterpret_cast<Sink *>(cinfo->dest);
    sink->bytes.append(reinterpret_cast<const char *>(sink->buffer.data()), qsizetype(sink->buffer.size()));
    initDestination(cinfo);
    return TRUE;
}

void termDestination(j_compress_ptr cinfo)
{
    auto *sink = reinterpret_cast<Sink *>(cinfo->dest);
    sink->bytes.append(reinterpret_cast<const char *>(sink->buffer.data()),
                       qsizetype(sink->buffer.size() - sink->pub.free_in_buffer));
}

// Noise rows, `limit` bytes of output at most (0: the whole picture).
QByteArray encodeNoise(int width, int height, bool progressive, qsizetype limit)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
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
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 75, TRUE);
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * 3);
    QRandomGenerator random(7);
    bool whole = true;
    while (cinfo.next_scanline < cinfo.image_height) {
        for (size_t i = 0; i + 4 <= row.size(); i += 4)
            qToLittleEndian<quint32>(random.generate(), row.data() + i);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
        if (limit > 0 && sink.bytes.size() >= limit) {
            whole = false;
            break;
        }
    }
    if (whole)
        jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return limit > 0 ? sink.bytes.left(limit) : sink.bytes;
}

QByteArray le16(int v)
{
    return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF);
}

QByteArray le32(quint32 v)
{
    return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF) + char((v >> 16) & 0xFF) + char(v >> 24);
}

// One field of a little-endian TIFF directory holding a single SHORT (3) or LONG (4).
QByteArray tiffField(int tag, int type, quint32 value)
{
    return le16(tag) + le16(type) + le32(1) + (type == 3 ? le16(int(value)) + le16(0) : le32(value));
}

QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    const QByteArray body = QByteArray(type, 4) + data;
    return be32(quint32(data.size())) + body
           + be32(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QByteArray HostilePictures::cutBaselineJpeg(int side, int bytes)
{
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
    qToBigEndian<quint16>(quint16(side), jpeg.data() + sof + 5);
    qToBigEndian<quint16>(quint16(side), jpeg.data() + sof + 7);
    while (jpeg.size() < bytes)
        jpeg.append(jpeg.mid(jpeg.indexOf(QByteArrayView("\xFF\xDA", 2))));
    return jpeg.left(bytes);
}

QByteArray HostilePictures::flatPng(int side)
{
    QByteArray ihdr = be32(quint32(side)) + be32(quint32(side));
    ihdr += QByteArray("\x08\x00\x00\x00\x00", 5); // 8-bit grey, no interlace
    z_stream z{};
    deflateInit(&z, 9);
    const QByteArray row(side + 1, '\0'); // filter byte 0, then black
    QByteArray idat;
    std::vector<Bytef> out(1 << 16);
    for (int y = 0; y <= side; ++y) {
        const bool last = y == side;
        z.next_in = last ? nullptr : reinterpret_cast<Bytef *>(const_cast<char *>(row.constData()));
        z.avail_in = last ? 0 : uInt(row.size());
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
    return QByteArray("GIF89a") + le16(side) + le16(side) + char(0x80) + '\0' + '\0'
           + QByteArray("\xFF\0\0\xFF\xFF\xFF", 6) + ',' + le16(0) + le16(0) + le16(image) + le16(image) + '\0'
           + QByteArray("\x02\x02\x44\x01\0", 5) + ';';
}

QByteArray HostilePictures::manyScanJpeg(int scans)
{
    const QByteArray jpeg = encodeNoise(64, 64, true, 0);
    const qsizetype first = jpeg.indexOf(QByteArrayView("\xFF\xDA", 2));
    const qsizetype second = jpeg.indexOf(QByteArrayView("\xFF\xDA", 2), first + 2);
    if (first < 0 || second < 0)
        return {};
    // Headers and tables, then the DC scan again and again.
    QByteArray out = jpeg.left(first);
    const QByteArray scan = jpeg.mid(first, second - first);
    for (int i = 0; i < scans; ++i)
        out += scan;
    return out + QByteArray("\xFF\xD9", 2);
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
    out.resize(qsizetype(data), '\0');
    return out + QByteArray(16, char(0x80));
}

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
        {QStringLiteral("16000 square grey PNG"), QStringLiteral("png"), flatPng(side), false},
        {QStringLiteral("35-byte GIF of one pixel on a 16000 square screen"), QStringLiteral("gif"), screenGif(side, 1),
         false},
        // The TIFF library decodes a strip or a tile whole, whatever the picture's own size.
        {QStringLiteral("TIFF of 12 x 524288 pixels of 65535 samples in one strip"), QStringLiteral("tif"),
         sampleHeavyTiff(12, 524288, 65535, 0), false},
        {QStringLiteral("16 square RGB TIFF in one tile of 16384 square"), QStringLiteral("tif"),
         sampleHeavyTiff(16, 16, 3, 16384), false},
    };
}

std::vector<HostilePictures::Case> HostilePictures::all()
{
    std::vector<Case> cases;
    const QDir corpus(QStringLiteral(LUMARO_FUZZ_CORPUS));
    for (const QString &folder : corpus.entryList({QStringLiteral("image_*")}, QDir::Dirs, QDir::Name)) {
        const QDir dir(corpus.filePath(folder));
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
            // The seeds are real pictures; the run-length BMP of 104 bytes claiming 62983 pixels
            // a row is a kept find; later finds are neither.
            const QString stem = QFileInfo(name).completeBaseName();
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
    for (Case &c : generated())
        cases.push_back(std::move(c));
    return cases;
}
