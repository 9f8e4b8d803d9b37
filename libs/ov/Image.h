#pragma once
// Pixel store of one image object: 1 (grey) or 3 (BGR) channels, rows top first,
// stride a multiple of 4.
#include "BufferPool.h"
#include "HandleTable.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <memory>
#include <shared_mutex>

namespace ov {

class Image : public HandleObject {
public:
    static constexpr int kMaxSide = 65535;
    static constexpr int64_t kMaxPixels = int64_t(256) * 1024 * 1024;

    static int alignedStride(int width, int channels) { return (width * channels + 3) & ~3; }
    // Sides, pixel count and channel count acceptable for an image.
    static bool validGeometry(int64_t width, int64_t height, int channels);

    // Gives the image a new buffer; false (image unchanged) when refused or out of memory.
    bool allocate(int width, int height, int channels, bool zeroFill = false);
    // Exchanges geometry and pixels, not the lock.
    void swapContent(Image &other) noexcept;
    bool empty() const { return !m_data; }

    int width() const { return m_width; }
    int height() const { return m_height; }
    int channels() const { return m_channels; }
    int stride() const { return m_stride; }
    uint8_t *data() { return m_data.get(); }
    const uint8_t *data() const { return m_data.get(); }
    uint8_t *row(int y) { return m_data.get() + size_t(y) * m_stride; }
    const uint8_t *row(int y) const { return m_data.get() + size_t(y) * m_stride; }

    // OpenCV views over the pixels (no copy).
    cv::Mat mat() { return cv::Mat(m_height, m_width, m_channels == 1 ? CV_8UC1 : CV_8UC3, m_data.get(), m_stride); }
    cv::Mat mat() const { return const_cast<Image *>(this)->mat(); }
    // Copies a Mat of CV_8UC1 or CV_8UC3 into this image.
    bool assign(const cv::Mat &m);

    // Guards the pixels: readers share, in-place changes are exclusive.
    mutable std::shared_mutex mutex;

private:
    int m_width = 0;
    int m_height = 0;
    int m_channels = 0;
    int m_stride = 0;
    BufferPool::Buffer m_data;
};

} // namespace ov
