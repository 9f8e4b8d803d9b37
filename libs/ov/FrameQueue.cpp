/*
 * Holds pictures sorted by capture time between their writers and the recording thread, and
 * recycles their buffers. A buffer goes from acquire() through publish() into the queue, out by
 * take() or takeNewest(), and back through release() to a short spare list. m_queuedBytes follows
 * the capacity of the queued buffers, so a frame's data must not be resized while it waits.
 */
#include "FrameQueue.h"

#include <algorithm>

namespace ov {

namespace {
// Buffers kept for reuse: what steady recording cycles through.
constexpr size_t kSpares = 3;
} // namespace

std::shared_ptr<RecordFrame> FrameQueue::acquire(int width, int height, int format, int stride)
{
    std::shared_ptr<RecordFrame> f;
    {
        std::lock_guard lock(m_mutex);
        if (!m_spare.empty()) {
            f = std::move(m_spare.back());
            m_spare.pop_back();
        }
    }
    if (!f)
        f = std::make_shared<RecordFrame>();
    // A reused buffer still carries its last picture's geometry, so every field is set again.
    f->width = width;
    f->height = height;
    f->format = format;
    f->stride = stride;
    // swscale reads whole vector blocks, past the last row's end: one spare row.
    f->data.resize(size_t(stride) * (size_t(height) + 1));
    return f;
}

size_t FrameQueue::publish(std::shared_ptr<RecordFrame> frame)
{
    return insert(std::move(frame), Clock::now(), false);
}

size_t FrameQueue::publish(std::shared_ptr<RecordFrame> frame, Clock::time_point at)
{
    return insert(std::move(frame), at, true);
}

size_t FrameQueue::insert(std::shared_ptr<RecordFrame> frame, Clock::time_point at, bool takenBefore)
{
    frame->at = at;
    std::lock_guard lock(m_mutex);
    m_takenBefore = takenBefore;
    m_queuedBytes += frame->data.capacity(); // what it holds, not what it uses
    m_newestAt = std::max(m_newestAt, at);
    // Searching for the first later time puts pictures with equal times in order of arrival.
    const auto after = std::upper_bound(m_queued.begin(), m_queued.end(), at,
                                        [](Clock::time_point t, const auto &f) { return t < f->at; });
    m_queued.insert(after, std::move(frame));
    const size_t keep = m_recording ? kMinPictures : 1;
    // While recording, six buffers of 10 MiB shrink to four: 60, 50, then 40 MiB, still over the
    // 32 MiB bound but at the minimum count. Otherwise only the newest stays.
    while (m_queued.size() > keep && (!m_recording || m_queuedBytes > kMaxBytes)) {
        auto oldest = std::move(m_queued.front());
        m_queued.pop_front();
        m_queuedBytes -= oldest->data.capacity();
        recycle(std::move(oldest));
        // Adds one only while recording; replacing the idle picture is no loss.
        m_leftOut.overflowed += m_recording;
    }
    return m_queued.size();
}

std::shared_ptr<RecordFrame> FrameQueue::take(Clock::time_point from, Clock::time_point until)
{
    std::lock_guard lock(m_mutex);
    while (!m_queued.empty() && m_queued.front()->at < from) {
        auto old = std::move(m_queued.front());
        m_queued.pop_front();
        m_queuedBytes -= old->data.capacity();
        recycle(std::move(old));
        ++m_leftOut.late;
    }
    // A picture taken exactly at from qualifies, one at until waits for the next call.
    if (m_queued.empty() || m_queued.front()->at >= until)
        return nullptr;
    auto f = std::move(m_queued.front());
    m_queued.pop_front();
    m_queuedBytes -= f->data.capacity();
    return f;
}

std::shared_ptr<RecordFrame> FrameQueue::takeNewest(Clock::time_point until)
{
    std::lock_guard lock(m_mutex);
    std::shared_ptr<RecordFrame> f;
    while (!m_queued.empty() && m_queued.front()->at < until) {
        // Each newer match sends the previous one back; these skipped pictures are not counted in
        // m_leftOut.
        recycle(std::move(f));
        f = std::move(m_queued.front());
        m_queued.pop_front();
        m_queuedBytes -= f->data.capacity();
    }
    return f;
}

std::shared_ptr<const RecordFrame> FrameQueue::newest() const
{
    std::lock_guard lock(m_mutex);
    return m_queued.empty() ? nullptr : m_queued.back();
}

bool FrameQueue::reached(Clock::time_point t) const
{
    std::lock_guard lock(m_mutex);
    // Without capture times there is nothing to wait for.
    return !m_takenBefore || m_newestAt >= t;
}

void FrameQueue::release(std::shared_ptr<RecordFrame> frame)
{
    if (!frame)
        return;
    std::lock_guard lock(m_mutex);
    recycle(std::move(frame));
}

void FrameQueue::clear()
{
    std::lock_guard lock(m_mutex);
    while (!m_queued.empty()) {
        recycle(std::move(m_queued.front()));
        m_queued.pop_front();
    }
    m_queuedBytes = 0;
}

FrameQueue::LeftOut FrameQueue::leftOut() const
{
    std::lock_guard lock(m_mutex);
    return m_leftOut;
}

void FrameQueue::setRecording(bool on)
{
    std::lock_guard lock(m_mutex);
    // A backlog is not trimmed here; after switching off, the next insert() cuts it to one.
    m_recording = on;
}

// Callers must move their pointer in: a copy left behind would raise the use count and keep the
// buffer from being reused.
void FrameQueue::recycle(std::shared_ptr<RecordFrame> frame)
{
    if (!frame)
        return;
    // Only a buffer nobody else holds is reused (newest() hands out readers).
    if (m_spare.size() < kSpares && frame.use_count() == 1)
        m_spare.push_back(std::move(frame));
}

} // namespace ov
