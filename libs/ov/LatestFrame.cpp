/*
 * Passes frames from writers to a reader by exchanging pointers under a mutex, so pixels are
 * filled and read outside the lock; the one m_reading slot allows a single read at a time.
 */
#include "LatestFrame.h"

namespace ov {

std::shared_ptr<RecordFrame> LatestFrame::acquire(int width, int height, int format, int stride)
{
    std::shared_ptr<RecordFrame> f;
    {
        std::lock_guard lock(m_mutex);
        // A frame published during a read makes the reader's buffer the spare. It is then dropped
        // here, not reused, and the reader's shared pointer keeps it alive.
        if (m_spare && m_spare.get() != m_reading)
            f = std::move(m_spare);
        m_spare.reset();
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

void LatestFrame::publish(std::shared_ptr<RecordFrame> frame)
{
    std::lock_guard lock(m_mutex);
    m_spare = std::move(m_current);
    m_current = std::move(frame);
    ++m_sequence;
}

std::shared_ptr<const RecordFrame> LatestFrame::beginRead(uint64_t *sequence)
{
    std::lock_guard lock(m_mutex);
    if (sequence)
        *sequence = m_sequence;
    m_reading = m_current.get();
    return m_current;
}

void LatestFrame::endRead()
{
    std::lock_guard lock(m_mutex);
    m_reading = nullptr;
}

} // namespace ov
