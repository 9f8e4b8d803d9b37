/*
 * Writes a Sun raster file in memory: eight big-endian 32-bit header words, then uncompressed
 * rows.
 */
#include "RasCodec.h"

namespace ov {
namespace {

constexpr uint32_t kMagic = 0x59a66a95;
constexpr uint32_t kStandard = 1;

void put32(QByteArray &out, uint32_t v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

} // namespace

QByteArray RasCodec::encode(const Image &image)
{
    const int ch = image.channels();
    const size_t rowBytes = size_t(image.width()) * ch;
    // Rows are padded to an even length: three colour pixels take 9 bytes and are stored as 10.
    // The data length in the header counts this padding.
    const size_t lineBytes = (rowBytes + 1) & ~size_t(1);
    QByteArray out;
    out.reserve(qsizetype(32 + lineBytes * image.height()));
    put32(out, kMagic);
    put32(out, uint32_t(image.width()));
    put32(out, uint32_t(image.height()));
    put32(out, uint32_t(ch * 8));
    put32(out, uint32_t(lineBytes * image.height()));
    put32(out, kStandard);
    // The last two words are the colour map's type and length, both zero for none.
    put32(out, 0);
    put32(out, 0);
    for (int y = 0; y < image.height(); ++y) {
        out.append(reinterpret_cast<const char *>(image.row(y)), qsizetype(rowBytes));
        if (lineBytes != rowBytes)
            out.append('\0');
    }
    return out;
}

} // namespace ov
