#pragma once
// The newest picture of one recorder source. Writers fill a buffer from
// acquire() and publish it; the encoder reads the current one between
// beginRead() and endRead(). Buffers not being read are reused, so steady
// recording does not allocate.
#include "RecordFrame.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace ov {

class LatestFrame {
public:
    // A buffer of the given geometry, for the caller alone until published.
    std::shared_ptr<RecordFrame> acquire(int width, int height, int format, int stride);
    void publish(std::shared_ptr<RecordFrame> frame);
    // The current picture (null: none yet) and its sequence number; it stays
    // unchanged until endRead().
    std::shared_ptr<const RecordFrame> beginRead(uint64_t *sequence);
    void endRead();

private:
    std::mutex m_mutex;
    std::shared_ptr<RecordFrame> m_current;
    std::shared_ptr<RecordFrame> m_spare;
    const RecordFrame *m_reading = nullptr;
    uint64_t m_sequence = 0;
};

} // namespace ov
