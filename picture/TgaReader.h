#pragma once
// Truevision TGA for the decoder: colour-mapped, true-colour and grey, plain or run-length coded.
#include <QImage>

#include <optional>
#include <stop_token>

class TgaReader
{
public:
    struct Header
    {
        int idLength, mapType, type, mapFirst, mapLength, mapEntryBits, width, height, bits, descriptor;
    };

    // The header when the bytes begin with a plausible one (TGA has no signature).
    static std::optional<Header> header(const uchar *data, size_t size);
    // The most bytes a picture of this header can take: its header, identification and colour
    // map, and every pixel in its longest form (run-length: a packet byte to each pixel).
    static qint64 mostBytes(const Header &header);
    // Grey or blue-green-red rows (alpha laid over white); null when the bytes do not hold it.
    // header: the one the bytes begin with. Null too once stop is asked for (looked at per row).
    static QImage decode(const Header &header, const uchar *data, size_t size, std::stop_token stop = {});
};
