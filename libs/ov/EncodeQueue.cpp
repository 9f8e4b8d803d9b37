/*
 * Passes picture references from a drawing thread to an encoding thread through a bounded deque
 * under one mutex. push() adds a reference, pop() hands it over with its ownership, and done()
 * frees it, which may let waitFor() succeed. end() lets the remaining entries drain, while close()
 * turns pushes away. One condition variable serves all these waits, so each change wakes every
 * waiter.
 */
#include "EncodeQueue.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace ov {

EncodeQueue::EncodeQueue(size_t maxEntries)
    : m_max(maxEntries > 0 ? maxEntries : 1)
{
}

EncodeQueue::~EncodeQueue()
{
    for (Entry &e : m_entries)
        av_frame_free(&e.picture);
}

EncodeQueue::Push EncodeQueue::push(const AVFrame *picture, int64_t pts, std::chrono::milliseconds bound)
{
    AVFrame *reference = av_frame_clone(picture);
    if (!reference)
        return Push::Full;
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, bound, [&] { return m_closed || m_entries.size() < m_max; });
    if (m_closed) {
        lock.unlock();
        av_frame_free(&reference);
        return Push::Closed;
    }
    m_entries.push_back({reference, pts});
    lock.unlock();
    m_changed.notify_all();
    return Push::Queued;
}

bool EncodeQueue::pop(Entry &entry, std::chrono::milliseconds bound, bool *timedOut)
{
    std::unique_lock lock(m_mutex);
    const bool woke = m_changed.wait_for(lock, bound, [&] { return m_ended || !m_entries.empty(); });
    if (timedOut)
        *timedOut = !woke;
    // Entries left after end() still come out first. An ended, empty queue returns false with
    // *timedOut false, so the caller can tell the end from a stall.
    if (m_entries.empty())
        return false;
    entry = m_entries.front();
    m_entries.pop_front();
    lock.unlock();
    m_changed.notify_all();
    return true;
}

void EncodeQueue::done(Entry &entry)
{
    {
        // Freed under the mutex, so a waitFor() check cannot miss the change between testing and
        // sleeping.
        std::lock_guard lock(m_mutex);
        av_frame_free(&entry.picture);
    }
    m_changed.notify_all();
}

void EncodeQueue::end()
{
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    m_changed.notify_all();
}

void EncodeQueue::close()
{
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_changed.notify_all();
}

bool EncodeQueue::closed() const
{
    std::lock_guard lock(m_mutex);
    return m_closed;
}

bool EncodeQueue::waitFor(const std::function<bool()> &ready, std::chrono::milliseconds bound)
{
    // ready() runs with m_mutex held, so it must not call back into this queue.
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, bound, [&] { return m_closed || ready(); }) && !m_closed;
}

} // namespace ov
