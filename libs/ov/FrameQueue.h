#pragma once
// The pictures of one recorder source waiting to be recorded, each with the time it was taken.
// Writers fill a buffer from acquire() and publish it; the recording thread takes the picture
// for each of its ticks by those times, however late it runs, and gives the buffer back. Buffers
// are reused, so steady recording does not allocate; after a backlog only a few are kept.
// The recorder's painting threads claim the frames next in line and paint them ahead of their
// ticks (a few at most, so the painted pictures stay few); the reader settles each frame it takes:
// painted, being painted (it waits), or for it to paint.
// Threads: any number of writers and painters and one reader; m_mutex guards everything (the
// frames' paint states too) and is never held while pixels are copied or painted.
#include "RecordFrame.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace ov {

class FrameQueue {
public:
    using Clock = std::chrono::steady_clock;
    // What a backlog may hold at most, counted on the buffers' whole size with the pictures
    // painted ahead (a stalled recording thread): the oldest pictures go beyond it, though never
    // the newest few. A camera's MJPEG frames come as they are, so this is seconds of them.
    static constexpr size_t kMaxBytes = size_t(24) << 20;
    static constexpr size_t kMinPictures = 4;

    // A buffer of the given geometry, for the caller alone until published.
    std::shared_ptr<RecordFrame> acquire(int width, int height, int format, int stride);
    // Queues frame as taken at `at` (in the order of those times); returns how many wait now.
    size_t publish(std::shared_ptr<RecordFrame> frame, Clock::time_point at = Clock::now());

    // The oldest picture taken before `until`, out of the queue, after dropping those taken
    // before `from`; null when there is none. Give it back with release().
    std::shared_ptr<RecordFrame> take(Clock::time_point from, Clock::time_point until);
    // The newest picture taken before until, out of the queue with every older one; null when
    // there is none.
    std::shared_ptr<RecordFrame> takeNewest(Clock::time_point until);
    // The newest picture queued (it stays queued), null when none.
    std::shared_ptr<const RecordFrame> newest() const;
    void release(std::shared_ptr<RecordFrame> frame);
    // Drops every queued picture.
    void clear();
    // While a recording runs its pictures wait for it (up to kMaxBytes); otherwise only the
    // newest is kept, the one a recording starting now begins with.
    void setRecording(bool on);

    // For a painting thread: the oldest unclaimed frame among the next `ahead` queued, claimed,
    // with its picture buffer sized for bytes; waits at most bound for one. Null after the bound
    // or once painting stopped.
    std::shared_ptr<RecordFrame> claim(size_t ahead, size_t bytes, std::chrono::milliseconds bound);
    // A claimed frame painted (ok) or found damaged.
    void painted(RecordFrame &frame, bool ok);
    // For the reader, on a frame it took: None when nobody claimed it (now the caller's, with its
    // picture buffer sized for bytes, to paint and say painted()); else its state once no
    // painter holds it, waiting at most bound (Claimed when that ran out).
    RecordFrame::Paint settle(RecordFrame &frame, size_t bytes, std::chrono::milliseconds bound);
    // Painting threads waiting in claim() return; claim() gives nothing until started again.
    void setPainting(bool on);

private:
    void recycle(std::shared_ptr<RecordFrame> frame); // with m_mutex held
    // The frame out of the queue's count (with m_mutex held).
    void uncount(RecordFrame &frame);
    // A picture buffer of bytes for frame, a spare one when there is (with m_mutex held).
    void givePicture(RecordFrame &frame, size_t bytes);

    mutable std::mutex m_mutex;
    std::deque<std::shared_ptr<RecordFrame>> m_queued; // by time taken
    size_t m_queuedBytes = 0;
    bool m_recording = false;
    std::vector<std::shared_ptr<RecordFrame>> m_spare;
    std::vector<std::vector<uint8_t>> m_sparePictures;
    bool m_painting = false;
    std::condition_variable m_paintChanged;
};

} // namespace ov
