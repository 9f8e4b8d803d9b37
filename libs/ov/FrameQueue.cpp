#include "FrameQueue.h"

#include <algorithm>

namespace ov {

namespace {
// Buffers kept for reuse: what steady recording cycles through.
constexpr size_t kSpares = 3;
// Painted pictures' buffers kept for reuse: as many as can be in use at once (those painted ahead,
// those being painted and the one being drawn), so steady recording allocates none.
constexpr size_t kSparePictures = 6;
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
    f->width = width;
    f->height = height;
    f->format = format;
    f->stride = stride;
    // swscale reads whole vector blocks, past the last row's end: one spare row.
    f->data.resize(size_t(stride) * (size_t(height) + 1));
    return f;
}

size_t FrameQueue::publish(std::shared_ptr<RecordFrame> frame, Clock::time_point at)
{
    frame->at = at;
    std::unique_lock lock(m_mutex);
    frame->paint = RecordFrame::Paint::None;
    frame->counted = frame->data.capacity();
    m_queuedBytes += frame->counted;
    const auto after = std::upper_bound(m_queued.begin(), m_queued.end(), at,
                                        [](Clock::time_point t, const auto &f) { return t < f->at; });
    m_queued.insert(after, std::move(frame));
    const size_t keep = m_recording ? kMinPictures : 1;
    while (m_queued.size() > keep && (!m_recording || m_queuedBytes > kMaxBytes)) {
        auto oldest = std::move(m_queued.front());
        m_queued.pop_front();
        uncount(*oldest);
        recycle(std::move(oldest));
    }
    const size_t waiting = m_queued.size();
    lock.unlock();
    m_paintChanged.notify_all();
    return waiting;
}

std::shared_ptr<RecordFrame> FrameQueue::take(Clock::time_point from, Clock::time_point until)
{
    std::lock_guard lock(m_mutex);
    while (!m_queued.empty() && m_queued.front()->at < from) {
        auto old = std::move(m_queued.front());
        m_queued.pop_front();
        uncount(*old);
        recycle(std::move(old));
    }
    if (m_queued.empty() || m_queued.front()->at >= until)
        return nullptr;
    auto f = std::move(m_queued.front());
    m_queued.pop_front();
    uncount(*f);
    m_paintChanged.notify_all(); // the next in line may be painted now
    return f;
}

std::shared_ptr<RecordFrame> FrameQueue::takeNewest(Clock::time_point until)
{
    std::lock_guard lock(m_mutex);
    std::shared_ptr<RecordFrame> f;
    while (!m_queued.empty() && m_queued.front()->at < until) {
        recycle(std::move(f));
        f = std::move(m_queued.front());
        m_queued.pop_front();
        uncount(*f);
    }
    m_paintChanged.notify_all();
    return f;
}

std::shared_ptr<const RecordFrame> FrameQueue::newest() const
{
    std::lock_guard lock(m_mutex);
    return m_queued.empty() ? nullptr : m_queued.back();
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
        uncount(*m_queued.front());
        recycle(std::move(m_queued.front()));
        m_queued.pop_front();
    }
}

void FrameQueue::setRecording(bool on)
{
    std::lock_guard lock(m_mutex);
    m_recording = on;
}

void FrameQueue::recycle(std::shared_ptr<RecordFrame> frame)
{
    if (!frame)
        return;
    // A picture no painter paints any more goes back for the next (the painter may still hold
    // the frame, never its picture again): the pictures in use are reused, not made anew.
    if (frame->paint != RecordFrame::Paint::Claimed && !frame->picture.empty() &&
        m_sparePictures.size() < kSparePictures) {
        m_sparePictures.push_back(std::move(frame->picture));
        frame->picture = {};
    }
    // Only a buffer nobody else holds is reused (newest() hands out readers, painters paint it).
    if (frame.use_count() != 1)
        return;
    frame->paint = RecordFrame::Paint::None;
    frame->picture = {}; // a waiting frame holds no picture
    if (m_spare.size() < kSpares)
        m_spare.push_back(std::move(frame));
}

void FrameQueue::uncount(RecordFrame &frame)
{
    m_queuedBytes -= frame.counted;
    frame.counted = 0;
}

void FrameQueue::givePicture(RecordFrame &frame, size_t bytes)
{
    if (frame.picture.size() != bytes && !m_sparePictures.empty()) {
        frame.picture = std::move(m_sparePictures.back());
        m_sparePictures.pop_back();
    }
    frame.picture.resize(bytes);
}

std::shared_ptr<RecordFrame> FrameQueue::claim(size_t ahead, size_t bytes, std::chrono::milliseconds bound)
{
    std::unique_lock lock(m_mutex);
    std::shared_ptr<RecordFrame> found;
    const auto ready = [&] {
        if (!m_painting)
            return true;
        for (size_t i = 0; i < std::min(ahead, m_queued.size()); ++i)
            if (m_queued[i]->paint == RecordFrame::Paint::None) {
                found = m_queued[i];
                return true;
            }
        return false;
    };
    if (!m_paintChanged.wait_for(lock, bound, ready) || !found)
        return nullptr;
    found->paint = RecordFrame::Paint::Claimed;
    const size_t before = found->picture.capacity();
    givePicture(*found, bytes);
    // Still queued: its picture counts with it.
    found->counted += found->picture.capacity() - before;
    m_queuedBytes += found->picture.capacity() - before;
    return found;
}

void FrameQueue::painted(RecordFrame &frame, bool ok)
{
    {
        std::lock_guard lock(m_mutex);
        frame.paint = ok ? RecordFrame::Paint::Done : RecordFrame::Paint::Failed;
    }
    m_paintChanged.notify_all();
}

RecordFrame::Paint FrameQueue::settle(RecordFrame &frame, size_t bytes, std::chrono::milliseconds bound)
{
    std::unique_lock lock(m_mutex);
    if (frame.paint == RecordFrame::Paint::None) {
        frame.paint = RecordFrame::Paint::Claimed;
        givePicture(frame, bytes);
        return RecordFrame::Paint::None;
    }
    m_paintChanged.wait_for(lock, bound, [&] { return frame.paint != RecordFrame::Paint::Claimed; });
    return frame.paint;
}

void FrameQueue::setPainting(bool on)
{
    {
        std::lock_guard lock(m_mutex);
        m_painting = on;
    }
    m_paintChanged.notify_all();
}

} // namespace ov
