#pragma once
// Recycles large pixel buffers. The live path makes and releases an image of
// the same size every frame; reusing the memory spares the page faults of a
// fresh multi-megabyte allocation each time. A fresh one of a megabyte or more
// lies in huge pages (PixelBuffer), so a picture of a size not seen before (a
// capture's copy of an 8-megapixel frame, say) costs a few faults, not thousands.
// Threads: any; m_mutex guards the free list.
#include "PixelBuffer.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace ov {

class BufferPool {
public:
    // Rows taken from the pool; they go back to it when this goes.
    class Buffer {
    public:
        Buffer() = default;
        explicit Buffer(PixelBuffer rows) : m_rows(std::move(rows)) {}
        ~Buffer();
        Buffer(Buffer &&other) noexcept = default;
        Buffer &operator=(Buffer &&other) noexcept;
        Buffer(const Buffer &) = delete;
        Buffer &operator=(const Buffer &) = delete;

        uint8_t *get() { return m_rows.data(); }
        const uint8_t *get() const { return m_rows.data(); }
        explicit operator bool() const { return !m_rows.empty(); }

    private:
        PixelBuffer m_rows;
    };

    static BufferPool &instance();
    // Empty when out of memory.
    Buffer take(size_t bytes);

    ~BufferPool();

private:
    static constexpr size_t kMinPooled = 256 * 1024;
    static constexpr size_t kMaxBuffers = 6;
    static constexpr size_t kMaxBytes = size_t(192) * 1024 * 1024;

    BufferPool() = default;
    void give(PixelBuffer rows);

    std::mutex m_mutex;
    std::vector<PixelBuffer> m_free; // oldest first
    size_t m_freeBytes = 0;
};

} // namespace ov
