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
    };

    // The first `bytes` bytes of a baseline JPEG of side x side noise.
    static QByteArray cutBaselineJpeg(int side, int bytes);
    // A progressive JPEG's tables and scans with its frame claiming side x side, cut at `bytes`.
    static QByteArray cutProgressiveJpeg(int side, int bytes);
    // A whole 8-bit grey PNG of side x side black: about side * side / 1030 bytes.
    static QByteArray flatPng(int side);
    // A GIF of imageSide x imageSide (0: side) pixels on a logical screen of side x side: 35 bytes.
    static QByteArray screenGif(int side, int imageSide = 0);
    // A small progressive grey JPEG repeating its first scan `scans` times.
    static QByteArray manyScanJpeg(int scans);
    // A TIFF of width x height 8-bit samples, `samples` to a pixel, in one strip of the whole
    // height or (tileSide > 0) one tile of tileSide square, with 16 bytes of pixels: a few
    // hundred bytes whose strip or tile alone would take gigabytes.
    static QByteArray sampleHeavyTiff(int width, int height, int samples, int tileSide);

    // The fuzz corpus's pictures (tests/fuzz/corpus/image_*), then the generated ones above at
    // 16000 x 16000: JPEGs cut at 70 KB, the PNG, the GIF; then the TIFFs of huge strips or tiles.
    static std::vector<Case> all();
    // Only the generated ones.
    static std::vector<Case> generated();
};
