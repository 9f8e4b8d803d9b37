#pragma once
// The rows of a picture: an image's pixels, or the copy a recognition reads throughout. A picture
// of a few megabytes is placed in huge pages where the system offers them: in 4 KiB pages the first
// touch of each one faults, and a 1080p colour copy (about 1500 faults) took 40-100 ms on a
// virtual machine, longer than the copy itself. Those under a megabyte come from the heap.
#include <cstddef>
#include <memory>

class PixelBuffer {
public:
    PixelBuffer() = default;
    // Uninitialised rows; empty when the memory could not be had.
    explicit PixelBuffer(size_t bytes);
    ~PixelBuffer();
    PixelBuffer(PixelBuffer &&other) noexcept;
    PixelBuffer &operator=(PixelBuffer &&other) noexcept;
    PixelBuffer(const PixelBuffer &) = delete;
    PixelBuffer &operator=(const PixelBuffer &) = delete;

    unsigned char *data() { return m_data; }
    const unsigned char *data() const { return m_data; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

private:
    void release();

    unsigned char *m_data = nullptr;
    size_t m_size = 0;
    size_t m_mapped = 0; // bytes mapped at m_data; 0 when the rows are m_heap's
    std::unique_ptr<unsigned char[]> m_heap;
};
