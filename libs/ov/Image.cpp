/*
 * Holds the pixels in a buffer from the pool; allocate() and assign() complete the new content
 * before they change a member, so a failure leaves the image as it was, and locking the mutex is
 * left to the caller.
 */
#include "Image.h"

#include <cstring>
#include <new>

namespace ov {

bool Image::validGeometry(int64_t width, int64_t height, int channels)
{
    // The sides are limited before they are multiplied, so the product stays below 2^32.
    return (channels == 1 || channels == 3) && width > 0 && height > 0 && width <= kMaxSide
           && height <= kMaxSide && width * height <= kMaxPixels;
}

bool Image::allocate(int width, int height, int channels, bool zeroFill)
{
    if (!validGeometry(width, height, channels))
        return false;
    // A BGR row 5 pixels wide takes 15 bytes and gets a stride of 16.
    const int stride = alignedStride(width, channels);
    const size_t bytes = size_t(stride) * size_t(height);
    BufferPool::Buffer data = BufferPool::instance().take(bytes);
    if (!data)
        return false;
    if (zeroFill)
        std::memset(data.get(), 0, bytes);
    m_data = std::move(data);
    m_width = width;
    m_height = height;
    m_channels = channels;
    m_stride = stride;
    return true;
}

void Image::swapContent(Image &other) noexcept
{
    std::swap(m_width, other.m_width);
    std::swap(m_height, other.m_height);
    std::swap(m_channels, other.m_channels);
    std::swap(m_stride, other.m_stride);
    std::swap(m_data, other.m_data);
}

bool Image::assign(const cv::Mat &m)
{
    if (m.depth() != CV_8U || (m.channels() != 1 && m.channels() != 3))
        return false;
    Image tmp;
    if (!tmp.allocate(m.cols, m.rows, m.channels()))
        return false;
    // The target has this size and type already, so copyTo fills its buffer and makes no other.
    m.copyTo(tmp.mat());
    swapContent(tmp);
    return true;
}

} // namespace ov
