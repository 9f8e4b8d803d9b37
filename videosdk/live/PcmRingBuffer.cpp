/*
 * Keeps the newest bytes of a stream in a fixed buffer, with one mutex around every read and
 * write. available_ tells a full ring from an empty one, since the two positions are equal in both
 * cases.
 */
#include "live/PcmRingBuffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

void PcmRingBuffer::Init(size_t capacity)
{
    std::lock_guard lock(mutex_);
    storage_.assign(capacity, 0);
    capacity_ = capacity;
    writePos_ = readPos_ = available_ = 0;
    overrun_ = false;
}

int PcmRingBuffer::Write(const uint8_t* bytes, size_t n)
{
    std::lock_guard lock(mutex_);
    if (n > capacity_)
        return -1;
    size_t first = std::min(n, capacity_ - writePos_);
    std::memcpy(storage_.data() + writePos_, bytes, first);
    // The part past the end wraps to the start: with capacity 4000, position 3900 and 160 bytes,
    // 100 go to the end and 60 to the front.
    std::memcpy(storage_.data(), bytes + first, n - first);
    writePos_ = (writePos_ + n) % std::max<size_t>(capacity_, 1);
    available_ += n;
    if (available_ > capacity_) {
        // The oldest audio is dropped: reading resumes right after the new data.
        available_ = capacity_;
        // In a full ring the oldest byte sits at the write position.
        readPos_ = writePos_;
        overrun_ = true;
    }
    return 0;
}

int PcmRingBuffer::Read(uint8_t* buffer, size_t n)
{
    std::lock_guard lock(mutex_);
    if (n > capacity_)
        return -1;
    const size_t count = std::min(n, available_);
    const size_t first = std::min(count, capacity_ - readPos_);
    std::memcpy(buffer, storage_.data() + readPos_, first);
    std::memcpy(buffer + first, storage_.data(), count - first);
    if (capacity_ > 0)
        readPos_ = (readPos_ + count) % capacity_;
    available_ -= count;
    return static_cast<int>(count);
}

bool PcmRingBuffer::TakeOverrun()
{
    std::lock_guard lock(mutex_);
    return std::exchange(overrun_, false);
}
