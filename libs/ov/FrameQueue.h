#pragma once
// The pictures of one recorder source waiting to be recorded, each with the time it was taken.
// Writers fill a buffer from acquire() and publish it; the recording thread takes the picture
// for each of its ticks by those times, however late it runs, and gives the buffer back. Buffers
// are reused, so steady recording does not allocate; after a backlog only a few are kept.
// Threads: any number of writers and one reader; m_mutex guards everything and is never held
// while pixels are copied.
#include "RecordFrame.h"

#include <chrono>
#include <cstdint>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace ov {

class FrameQueue {
public:
    using Clock = std::chrono::steady_clock;
    // What a backlog may hold at most, counted on the buffers' whole size (a stalled recording
    // thread): the oldest pictures go beyond it, though never the newest few. A camera's MJPEG
    // frames come as they are, so this is seconds of them, about what the recording thread lags
    // by before it skips ahead.
    static constexpr size_t kMaxBytes = size_t(32) << 20;
    static constexpr size_t kMinPictures = 4;

    // A buffer of the given geometry, for the caller alone until published.
    std::shared_ptr<RecordFrame> acquire(int width, int height, int format, int stride);
    // Queues frame as taken now; returns how many wait now.
    size_t publish(std::shared_ptr<RecordFrame> frame);
    // Queues frame as taken at `at`, by a writer that hands its pictures over after it took them (a
    // camera's capture), in the order of those times; returns how many wait now.
    size_t publish(std::shared_ptr<RecordFrame> frame, Clock::time_point at);

    // The oldest picture taken before `until`, out of the queue, after dropping those taken
    // before `from`; null when there is none. Give it back with release().
    std::shared_ptr<RecordFrame> take(Clock::time_point from, Clock::time_point until);
    // The newest picture taken before until, out of the queue with every older one; null when
    // there is none.
    std::shared_ptr<RecordFrame> takeNewest(Clock::time_point until);
    // The newest picture queued (it stays queued), null when none.
    std::shared_ptr<const RecordFrame> newest() const;
    // Whether every picture taken before t has come, as far as can be known: one taken at or after t
    // has (a writer hands them over in the order it took them), or they are taken as they come.
    bool reached(Clock::time_point t) const;
    void release(std::shared_ptr<RecordFrame> frame);
    // Drops every queued picture.
    void clear();
    // Pictures left out of a recording so far.
    struct LeftOut {
        uint64_t late = 0;       // taken before the time a take() asked from: came after their tick was drawn
        uint64_t overflowed = 0; // the oldest beyond the bound
    };
    LeftOut leftOut() const;
    // While a recording runs its pictures wait for it (up to kMaxBytes); otherwise only the
    // newest is kept, the one a recording starting now begins with.
    void setRecording(bool on);

private:
    size_t insert(std::shared_ptr<RecordFrame> frame, Clock::time_point at, bool takenBefore);
    void recycle(std::shared_ptr<RecordFrame> frame); // with m_mutex held

    mutable std::mutex m_mutex;
    std::deque<std::shared_ptr<RecordFrame>> m_queued; // by time taken
    size_t m_queuedBytes = 0;
    bool m_recording = false;
    Clock::time_point m_newestAt{}; // of every picture published
    bool m_takenBefore = false;     // pictures have come with the times they were taken
    LeftOut m_leftOut;
    std::vector<std::shared_ptr<RecordFrame>> m_spare;
};

} // namespace ov
