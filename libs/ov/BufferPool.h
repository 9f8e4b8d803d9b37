#pragma once
// Recycles large pixel buffers. The live path makes and releases an image of
// the same size every frame; reusing the memory spares the page faults of a
// fresh multi-megabyte allocation each time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace ov {

class BufferPool {
public:
    struct Deleter {
        size_t bytes = 0;
        void operator()(uint8_t *p) const;
    };
    using Buffer = std::unique_ptr<uint8_t[], Deleter>;

    static BufferPool &instance();
    // Null when out of memory.
    Buffer take(size_t bytes);

    ~BufferPool();

private:
    static constexpr size_t kMinPooled = 256 * 1024;
    static constexpr size_t kMaxBuffers = 6;
    static constexpr size_t kMaxBytes = size_t(192) * 1024 * 1024;

    BufferPool() = default;
    void give(uint8_t *p, size_t bytes);

    std::mutex m_mutex;
    std::vector<std::pair<size_t, uint8_t *>> m_free; // oldest first
    size_t m_freeBytes = 0;
};

} // namespace ov
