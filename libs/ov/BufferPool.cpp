/*
 * Hands out pixel buffers and takes them back when their Buffer is destroyed or assigned over.
 * Small ones bypass the free list in both directions.
 */
#include "BufferPool.h"

#include <atomic>
#include <utility>

namespace ov {
namespace {

// Buffers given back after the pool is gone (images outliving it at exit) are simply freed.
constinit std::atomic<bool> poolAlive{false};

} // namespace

BufferPool &BufferPool::instance()
{
    static BufferPool pool;
    poolAlive.store(true, std::memory_order_relaxed);
    return pool;
}

BufferPool::~BufferPool()
{
    poolAlive.store(false);
    std::lock_guard lock(m_mutex);
    m_free.clear();
}

BufferPool::Buffer::~Buffer()
{
    if (m_rows.size() >= kMinPooled && poolAlive.load())
        BufferPool::instance().give(std::move(m_rows));
}

BufferPool::Buffer &BufferPool::Buffer::operator=(Buffer &&other) noexcept
{
    if (this != &other) {
        // Moves the old rows into a temporary whose destructor returns them to the pool; a plain
        // member move would bypass it.
        Buffer gone(std::move(*this)); // given back as it goes
        m_rows = std::move(other.m_rows);
    }
    return *this;
}

BufferPool::Buffer BufferPool::take(size_t bytes)
{
    if (bytes >= kMinPooled) {
        std::lock_guard lock(m_mutex);
        // Searches from the newest end and takes an exact size match only, so a buffer is never
        // larger than asked for.
        for (auto it = m_free.end(); it != m_free.begin();) {
            --it;
            if (it->size() == bytes) {
                PixelBuffer rows = std::move(*it);
                m_freeBytes -= bytes;
                m_free.erase(it);
                return Buffer(std::move(rows));
            }
        }
    }
    return Buffer(PixelBuffer(bytes));
}

void BufferPool::give(PixelBuffer rows)
{
    std::vector<PixelBuffer> evicted; // freed outside the lock
    {
        std::lock_guard lock(m_mutex);
        m_freeBytes += rows.size();
        m_free.push_back(std::move(rows));
        // Evicts the oldest until both limits hold: a fifth 40 MiB buffer makes 200 MiB, over the
        // 192 MiB limit, so one goes and 160 MiB stay.
        while (m_free.size() > kMaxBuffers || m_freeBytes > kMaxBytes) {
            m_freeBytes -= m_free.front().size();
            evicted.push_back(std::move(m_free.front()));
            m_free.erase(m_free.begin());
        }
    }
}

} // namespace ov
