#pragma once
// MJPEG frames to packed BGR through TurboJPEG. Frames without Huffman tables
// (as many cameras send them) get the standard tables.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ov {

class MjpegDecoder {
public:
    MjpegDecoder();
    ~MjpegDecoder();
    MjpegDecoder(const MjpegDecoder &) = delete;
    MjpegDecoder &operator=(const MjpegDecoder &) = delete;

    // Decodes into bgr (width x height with bgrStride). Any damage, warning or
    // a size other than the one given fails, so no garbage leaves the decoder.
    bool decode(const uint8_t *data, size_t bytes, int width, int height, uint8_t *bgr, int bgrStride);
    // The JPEG's own planes: Y, then Cb and Cr (none for grey), full-range, the chroma halved
    // shiftX and shiftY times across and down.
    struct Planes {
        const uint8_t *data[3] = {};
        int stride[3] = {};
        int count = 0;
        int shiftX = 0, shiftY = 0;
    };
    // Decodes into the frame's own planes, without the conversion to BGR (what an encoder wants),
    // held in buffer (resized). Fails as decode() does.
    bool decodePlanes(const uint8_t *data, size_t bytes, int width, int height, std::vector<uint8_t> &buffer,
                      Planes &planes);
    const std::string &error() const { return m_error; }

    // The frame with the standard tables inserted when it has none; else empty.
    static bool needsTables(const uint8_t *data, size_t bytes);
    static std::vector<uint8_t> withTables(const uint8_t *data, size_t bytes);

private:
    const uint8_t *prepare(const uint8_t *data, size_t &bytes);
    // The frame ready for TurboJPEG and its subsampling, checked against the size set; null on failure.
    const uint8_t *checked(const uint8_t *data, size_t &bytes, int width, int height, int *subsampling);
    void reset();

    void *m_handle = nullptr;
    std::vector<uint8_t> m_patched;
    std::string m_error;
};

} // namespace ov
