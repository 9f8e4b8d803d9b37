#pragma once
// Camera frames copied out of the stream's buffers, waiting for the frame thread. The capture
// thread hands each buffer back as soon as its bytes are copied, so a frame thread held up by
// the program's callback, the view or a recording costs the camera no frame. Bounded by bytes:
// beyond that the oldest go, counted. Copies are recycled, so steady capture does not allocate.
// Threads: one writer and one reader; m_mutex guards everything and is never held while bytes
// are copied.
#include "RawFrame.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace ov {

class RawFrameQueue {
public:
    // A copied frame: raw.data points into bytes.
    struct Copy {
        RawFrame raw;
        std::vector<uint8_t> bytes;
    };
    // A second of compressed 1080p frames many times over; a few of the largest raw ones.
    static constexpr size_t kMaxBytes = size_t(48) << 20;

    // A copy of frame (its buffer may be handed back right after); null when out of memory.
    std::unique_ptr<Copy> copyOf(const RawFrame &frame);
    // Queues copy; the oldest go beyond kMaxBytes (never the newest).
    void push(std::unique_ptr<Copy> copy);
    // Moves every queued frame into out, oldest first, waiting at most timeout for one;
    // false when none came (or the queue was closed and is empty).
    bool takeAll(std::vector<std::unique_ptr<Copy>> &out, std::chrono::milliseconds timeout);
    void release(std::unique_ptr<Copy> copy);
    // No more frames: a waiting takeAll returns.
    void close();
    bool closed() const;
    // Frames dropped because the reader fell kMaxBytes behind.
    uint64_t dropped() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::unique_ptr<Copy>> m_queued;
    size_t m_queuedBytes = 0;
    std::vector<std::unique_ptr<Copy>> m_spare;
    uint64_t m_dropped = 0;
    bool m_closed = false;
};

} // namespace ov
