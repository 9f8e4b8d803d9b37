#pragma once
// The pictures a recording has drawn, each with its time in the file, on their way from the
// thread that draws them to the thread that encodes them: drawing the next picture goes on while
// the encoder works, so each thread needs only its own share of a busy machine. A picture shown
// for several ticks is queued once per tick by reference, not copied.
// Threads: one drawer and one encoder; m_mutex guards the entries and the flags.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

struct AVFrame;

namespace ov {

class EncodeQueue {
public:
    enum class Push { Queued, Full, Closed };
    struct Entry {
        AVFrame *picture = nullptr; // a reference owned by the entry
        int64_t pts = 0;
    };

    explicit EncodeQueue(size_t maxEntries);
    ~EncodeQueue();
    EncodeQueue(const EncodeQueue &) = delete;
    EncodeQueue &operator=(const EncodeQueue &) = delete;

    // Queues a reference to picture at pts, waiting at most bound for room; a stalled encoder
    // then gets it all the same, so the file keeps every tick (an entry is a reference, not a
    // picture). Closed: the encoder gave up; Full: no memory for the reference.
    Push push(const AVFrame *picture, int64_t pts, std::chrono::milliseconds bound);
    // The next entry, waiting until one comes; false once the queue is ended and empty, or
    // after waiting bound without one (then *timedOut is set).
    bool pop(Entry &entry, std::chrono::milliseconds bound, bool *timedOut);
    // Lets go of an entry's picture, so the drawer may draw into it again.
    void done(Entry &entry);
    // The drawer has no more pictures.
    void end();
    // The encoder gives up: pushes fail from now on.
    void close();
    bool closed() const;
    // Waits at most bound for ready() (checked whenever the encoder lets a picture go).
    bool waitFor(const std::function<bool()> &ready, std::chrono::milliseconds bound);

private:
    const size_t m_max;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Entry> m_entries;
    bool m_ended = false;
    bool m_closed = false;
};

} // namespace ov
