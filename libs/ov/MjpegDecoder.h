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
    const std::string &error() const { return m_error; }

    // The frame with the standard tables inserted when it has none; else empty.
    static bool needsTables(const uint8_t *data, size_t bytes);
    static std::vector<uint8_t> withTables(const uint8_t *data, size_t bytes);

private:
    const uint8_t *prepare(const uint8_t *data, size_t &bytes);
    void reset();

    void *m_handle = nullptr;
    std::vector<uint8_t> m_patched;
    std::string m_error;
};

} // namespace ov
