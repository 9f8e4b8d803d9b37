#include "BufferPool.h"

#include <atomic>
#include <new>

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
    for (auto &entry : m_free)
        delete[] entry.second;
    m_free.clear();
}

void BufferPool::Deleter::operator()(uint8_t *p) const
{
    if (!p)
        return;
    if (bytes >= kMinPooled && poolAlive.load())
        BufferPool::instance().give(p, bytes);
    else
        delete[] p;
}

BufferPool::Buffer BufferPool::take(size_t bytes)
{
    if (bytes >= kMinPooled) {
        std::lock_guard lock(m_mutex);
        for (auto it = m_free.end(); it != m_free.begin();) {
            --it;
            if (it->first == bytes) {
                uint8_t *p = it->second;
                m_freeBytes -= bytes;
                m_free.erase(it);
                return Buffer(p, Deleter{bytes});
            }
        }
    }
    return Buffer(new (std::nothrow) uint8_t[bytes], Deleter{bytes});
}

void BufferPool::give(uint8_t *p, size_t bytes)
{
    std::vector<uint8_t *> evicted;
    {
        std::lock_guard lock(m_mutex);
        m_free.emplace_back(bytes, p);
        m_freeBytes += bytes;
        while (m_free.size() > kMaxBuffers || m_freeBytes > kMaxBytes) {
            m_freeBytes -= m_free.front().first;
            evicted.push_back(m_free.front().second);
            m_free.erase(m_free.begin());
        }
    }
    for (uint8_t *e : evicted)
        delete[] e;
}

} // namespace ov
