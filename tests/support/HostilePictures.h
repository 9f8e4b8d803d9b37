#pragma once
// Picture files that claim far more than they hold, as an attacker or a broken download leaves
// them in a shared picture folder or sends them as a camera's frames.
#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

class HostilePictures
{
public:
    struct Case
    {
        QString name;
        QString suffix;
        QByteArray bytes;
        // Whether a reader that shows it on a screen gets a picture (decoded whole or at a
        // reduced scale); none for the fuzzers' kept finds, which only must not hang or crash.
        std::optional<bool> shown;
        // Written padded with zeros to this size (writePadded; 0: as it is): a file's case, never
        // a camera's frame.
        qint64 paddedTo = 0;
    };

    // The first `bytes` bytes of a baseline JPEG of side x side noise.
    static QByteArray cutBaselineJpeg(int side, int bytes);
    // A progressive JPEG's tables and scans with its frame claiming side x side, cut at `bytes`.
    static QByteArray cutProgressiveJpeg(int side, int bytes);
    // A whole 8-bit grey PNG of side x side black: about side * side / 1030 bytes.
    static QByteArray flatPng(int side);
    // A whole PNG of width x height black pixels of the given bit depth and colour type (0 grey,
    // 2 RGB, 4 grey and alpha, 6 RGBA): 16 bits RGBA is 64 bits a pixel once decoded.
    static QByteArray flatPng(int width, int height, int bitDepth, int colourType);
    // A GIF of imageSide x imageSide (0: side) pixels on a logical screen of side x side: 35 bytes.
    static QByteArray screenGif(int side, int imageSide = 0);
    // A small progressive grey JPEG repeating its first scan `scans` times.
    static QByteArray manyScanJpeg(int scans);
    // A progressive grey JPEG whose frame claims side x side, its first scan repeated `scans`
    // times: each scan is a pass over every block of the claimed size, in a few bytes.
    static QByteArray manyScanJpeg(int side, int scans);
    // A TIFF of width x height 8-bit samples, `samples` to a pixel, in one strip of the whole
    // height or (tileSide > 0) one tile of tileSide square, with 16 bytes of pixels: a few
    // hundred bytes whose strip or tile alone would take gigabytes.
    static QByteArray sampleHeavyTiff(int width, int height, int samples, int tileSide);
    // A TIFF of old-style JPEG (compression 6): the baseline JPEG `jpeg` of width x height, placed
    // whole at its JPEGInterchangeFormat and, with strip, named as the one strip too.
    static QByteArray oldJpegTiff(const QByteArray &jpeg, int width, int height, bool strip);
    // Noise in the camera's colours: a picture no encoder makes small.
    static QByteArray noiseJpeg(int width, int height, bool progressive);

    // A GIF of `frames` frames, each covering its side x side screen with one colour in a few
    // bytes: a reader that walks or composes them does so on the whole screen each time.
    static QByteArray animatedGif(int side, int frames);
    // A TIFF of `directories` small grey pictures, one after another.
    static QByteArray manyDirectoryTiff(int directories, int side = 16);
    // Headers of the camera library's own formats claiming width x height, with a few bytes of
    // pixels: run-length TGA (true colour), run-length PCX (8-bit, one plane), byte-encoded Sun raster.
    static QByteArray claimingTga(int width, int height);
    // A PNG whose header claims width x height RGBA pixels of bitDepth bits a sample, with a few
    // bytes of data.
    static QByteArray claimingPng(quint32 width, quint32 height, int bitDepth);
    static QByteArray claimingPcx(int width, int height);
    static QByteArray claimingRas(quint32 width, quint32 height);

    // Containers of formats the programs neither name nor write, announcing little and holding a
    // far larger picture: an icon directory whose one entry announces announcedSide square (at
    // most 256) and holds `picture` (a PNG or a JPEG); an Apple icon file holding a PNG as its
    // 1024-square icon; a BMP header of announcedSide square whose data is `picture` (PNG or JPEG).
    static QByteArray icoHolding(const QByteArray &picture, int announcedSide);
    static QByteArray icnsHolding(const QByteArray &png);
    static QByteArray bmpHolding(const QByteArray &picture, int announcedSide);
    // WebP headers of width x height (lossy at most 16383, lossless and animated 16384 a side),
    // with a few bytes of data; the animated one has `frames` frames of the whole canvas.
    static QByteArray lossyWebp(int width, int height);
    static QByteArray losslessWebp(int width, int height);
    static QByteArray animatedWebp(int width, int height, int frames);

    // Pictures of 64 x 64 that carry far more beside their pixels, which no program shows:
    // a PNG of `chunks` compressed text chunks (zTXt, or iTXt when international), each inflating
    // from 8 KB to just under what the PNG library takes of one chunk (8 MB), before its pixels
    // (an RGB gradient, gradientPng());
    static QByteArray textChunkPng(int chunks, bool international);
    static QByteArray gradientPng();
    // `png` with `chunks` chunks of `chunk` type and data after its header;
    static QByteArray pngBeside(const QByteArray &png, const char *chunk, const QByteArray &data, int chunks);
    // the data of a chunk of text (zTXt, iTXt, tEXt) or of a colour profile (iCCP) that inflates
    // to just under 8 MB (tEXt: is 8 MB);
    static QByteArray besideData(const char *chunk);
    // the head of a grey TIFF whose field `tag` of `type` names the fieldBytes bytes that follow
    // it, padding its file (writePadded to its size plus fieldBytes): a description (270, ASCII),
    // a colour profile (34675, UNDEFINED) or a field unknown to its readers;
    static QByteArray longFieldTiff(quint16 tag, quint16 type, quint32 fieldBytes);
    // a JPEG of `segments` APP1 segments of 64 KB after its frame header, the `exifAt`th of them
    // (from 0; -1: none) an EXIF block turning it by `orientation` (1 to 8).
    static QByteArray manyApp1Jpeg(int segments, int exifAt = -1, int orientation = 1);
    // The PNGs and the TIFF with a 400 MB description, shown.
    static std::vector<Case> besideThePixels();

    // Writes `picture` at path followed by zeros up to `size` bytes, as a sparse file (the zeros
    // take no disk); false when it cannot be written.
    static bool writePadded(const QString &path, const QByteArray &picture, qint64 size);

    // The fuzz corpus's pictures (tests/fuzz/corpus/image_*), then the generated ones above at
    // 16000 x 16000: JPEGs cut at 70 KB, the PNG, the GIF; then the TIFFs of huge strips or tiles.
    static std::vector<Case> all();
    // Only the generated ones.
    static std::vector<Case> generated();
    // Pictures that hold more than they announce or cost more than their size tells: the
    // containers of other formats, the WebPs, the many scans, frames and directories, the 16-bit
    // PNG and the claiming headers of the camera library's formats. `shown`: whether a reader that
    // measures each by its own header shows it.
    static std::vector<Case> beyondTheirClaims();
};
