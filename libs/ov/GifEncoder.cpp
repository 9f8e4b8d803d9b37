/*
 * Turns an image into a single-frame GIF held in memory. Each pixel first becomes an index into
 * one 256-entry colour map, filled from grey levels, an exact colour table or giflib's quantizer.
 * Only then is the encoder opened, and giflib passes its output piece by piece to a callback that
 * appends it to the result.
 */
#include "GifEncoder.h"

#include <gif_lib.h>

#include <memory>
#include <unordered_map>
#include <vector>

namespace ov {
namespace {

// UserData is the array given to EGifOpen. Returning n reports a full write; giflib takes any
// other count as a failure.
int appendBytes(GifFileType *gif, const GifByteType *data, int n)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), n);
    return n;
}

struct MapDeleter {
    void operator()(ColorMapObject *m) const { GifFreeMapObject(m); }
};
using MapPtr = std::unique_ptr<ColorMapObject, MapDeleter>;

} // namespace

QByteArray GifEncoder::encode(const Image &image)
{
    const int w = image.width(), h = image.height();
    const size_t n = size_t(w) * h;
    std::vector<GifByteType> indices(n);
    // giflib accepts only a power of two here, so the map stays at 256 entries even when fewer
    // colours are used.
    MapPtr map(GifMakeMapObject(256, nullptr));
    if (!map)
        return {};

    if (image.channels() == 1) {
        for (int i = 0; i < 256; ++i)
            map->Colors[i] = {GifByteType(i), GifByteType(i), GifByteType(i)};
        for (int y = 0; y < h; ++y)
            std::copy(image.row(y), image.row(y) + w, indices.begin() + ptrdiff_t(y) * w);
    } else {
        // Exact table when the picture has few colours.
        std::unordered_map<uint32_t, GifByteType> table;
        bool exact = true;
        for (int y = 0; y < h && exact; ++y) {
            const uint8_t *p = image.row(y);
            for (int x = 0; x < w; ++x, p += 3) {
                // Pixels are stored blue first: bytes 1, 2, 3 give the key 0x030201.
                const uint32_t key = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
                auto it = table.find(key);
                if (it == table.end()) {
                    // Tested before the cast below, so an index never exceeds 255; the 257th
                    // distinct colour ends the exact attempt.
                    if (table.size() == 256) {
                        exact = false;
                        break;
                    }
                    const auto index = GifByteType(table.size());
                    map->Colors[index] = {p[2], p[1], p[0]};
                    it = table.emplace(key, index).first;
                }
                indices[size_t(y) * w + x] = it->second;
            }
        }
        // The quantizer overwrites the indices and map entries left by the abandoned attempt.
        if (!exact) {
            std::vector<GifByteType> r(n), g(n), b(n);
            for (int y = 0; y < h; ++y) {
                const uint8_t *p = image.row(y);
                for (int x = 0; x < w; ++x, p += 3) {
                    const size_t i = size_t(y) * w + x;
                    b[i] = p[0], g[i] = p[1], r[i] = p[2];
                }
            }
            int size = 256;
            if (GifQuantizeBuffer(unsigned(w), unsigned(h), &size, r.data(), g.data(), b.data(), indices.data(),
                                  map->Colors)
                == GIF_ERROR)
                return {};
        }
    }

    QByteArray out;
    int error = 0;
    GifFileType *gif = EGifOpen(&out, appendBytes, &error);
    if (!gif)
        return {};
    bool ok = EGifPutScreenDesc(gif, w, h, 8, 0, map.get()) != GIF_ERROR
              && EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) != GIF_ERROR;
    for (int y = 0; ok && y < h; ++y)
        ok = EGifPutLine(gif, indices.data() + size_t(y) * w, w) != GIF_ERROR;
    // Closing also runs after a failed line, because it frees gif; it writes the trailer too, so
    // its own failure counts.
    if (EGifCloseFile(gif, &error) == GIF_ERROR)
        ok = false;
    return ok ? out : QByteArray();
}

} // namespace ov
