#pragma once
// Sun raster for the decoder: 1, 8, 24 and 32 bits, standard, RGB-ordered and byte-encoded forms.
#include <QImage>

#include <optional>
#include <stop_token>

class RasReader
{
public:
    struct Header
    {
        quint32 width, height, depth, type, mapType, mapLength;
    };

    // The header when the bytes begin with one of a form this reader decodes (of any size).
    static std::optional<Header> header(const uchar *data, size_t size);
    // The most bytes a picture of this header can take: its header and colour map, and its
    // lines in their longest byte-encoded form (two bytes to each byte).
    static qint64 mostBytes(const Header &header);
    // Grey or blue-green-red rows; null when the bytes do not hold the picture.
    // header: the one the bytes begin with. Null too once stop is asked for (looked at per row).
    static QImage decode(const Header &header, const uchar *data, size_t size, std::stop_token stop = {});
};
