#pragma once
// ZSoft PCX for the decoder: 1, 4 and 8 bits per plane, 1 to 4 planes, run-length coded.
#include <QImage>

#include <optional>
#include <stop_token>

class PcxReader
{
public:
    struct Header
    {
        int version, encoding, bits, width, height, planes, bytesPerLine;
    };

    // The header when the bytes begin with one.
    static std::optional<Header> header(const uchar *data, size_t size);
    // The most bytes a picture of this header can take: its header, every line's bytes in
    // their longest run-length form (two bytes each) and the colour table after them.
    static qint64 mostBytes(const Header &header);
    // Grey or blue-green-red rows; null when the bytes do not hold the picture.
    // header: the one the bytes begin with. Null too once stop is asked for (looked at per row).
    static QImage decode(const Header &header, const uchar *data, size_t size, std::stop_token stop = {});
};
