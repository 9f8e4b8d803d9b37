/*
 * Passes frame copies round a loop: copyOf fills a spare or a new one, push queues it, takeAll
 * hands over the whole queue, and release returns it to the spares. Closing wakes the reader but
 * discards nothing already queued.
 */
#include "RawFrameQueue.h"

#include <cstring>
#include <new>

namespace ov {

namespace {
// Copies kept for reuse: what steady capture cycles through.
constexpr size_t kSpares = 4;
} // namespace

std::unique_ptr<RawFrameQueue::Copy> RawFrameQueue::copyOf(const RawFrame &frame)
{
    std::unique_ptr<Copy> c;
    {
        // Held only to take a spare; the allocation and copying below run unlocked, as the copy
        // now belongs to this call alone.
        std::lock_guard lock(m_mutex);
        if (!m_spare.empty()) {
            c = std::move(m_spare.back());
            m_spare.pop_back();
        }
    }
    try {
        if (!c)
            c = std::make_unique<Copy>();
        c->bytes.resize(frame.bytes);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    if (frame.bytes > 0)
        std::memcpy(c->bytes.data(), frame.data, frame.bytes);
    c->raw = frame;
    // Set after the resize, which may move the bytes. Without it raw.data would still point into
    // the stream's buffer.
    c->raw.data = c->bytes.data();
    c->raw.slot = -1; // the stream's buffer is not the copy's
    return c;
}

void RawFrameQueue::push(std::unique_ptr<Copy> copy)
{
    {
        std::lock_guard lock(m_mutex);
        // A recycled copy keeps its largest allocation: one that once held 4 MB counts as 4 MB
        // even with a 200 KB frame.
        m_queuedBytes += copy->bytes.capacity(); // what it holds, not what it uses
        m_queued.push_back(std::move(copy));
        while (m_queued.size() > 1 && m_queuedBytes > kMaxBytes) {
            m_queuedBytes -= m_queued.front()->bytes.capacity();
            m_queued.pop_front();
            ++m_dropped;
        }
    }
    m_cv.notify_one();
}

bool RawFrameQueue::takeAll(std::vector<std::unique_ptr<Copy>> &out, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    m_cv.wait_for(lock, timeout, [&] { return m_closed || !m_queued.empty(); });
    // Tests the queue, not m_closed, so frames queued before closing are still delivered.
    if (m_queued.empty())
        return false;
    while (!m_queued.empty()) {
        out.push_back(std::move(m_queued.front()));
        m_queued.pop_front();
    }
    m_queuedBytes = 0;
    return true;
}

void RawFrameQueue::release(std::unique_ptr<Copy> copy)
{
    std::lock_guard lock(m_mutex);
    // Beyond kSpares the copy is simply freed, which bounds the idle memory.
    if (copy && m_spare.size() < kSpares)
        m_spare.push_back(std::move(copy));
}

void RawFrameQueue::close()
{
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_cv.notify_all();
}

bool RawFrameQueue::closed() const
{
    std::lock_guard lock(m_mutex);
    return m_closed;
}

uint64_t RawFrameQueue::dropped() const
{
    std::lock_guard lock(m_mutex);
    return m_dropped;
}

} // namespace ov
