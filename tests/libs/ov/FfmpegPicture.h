#pragma once
// Decodes a picture file with FFmpeg's image decoders, a decoder independent of ours.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

struct DecodedPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgr; // width * height * 3
};

// format: the extension (jpg bmp png tif tga pcx ras gif). False when FFmpeg cannot decode it.
bool decodeWithFfmpeg(const QByteArray &file, const QString &format, DecodedPicture &out);
