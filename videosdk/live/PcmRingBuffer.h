#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// A byte ring between the session thread (writer) and the audio thread (reader). A write never blocks:
// when it passes the read position the oldest bytes are dropped.
class PcmRingBuffer {
public:
    void Init(size_t capacity);
    size_t Capacity() const { return capacity_; }

    // 0, or -1 when n exceeds the capacity (nothing written).
    int Write(const uint8_t* bytes, size_t n);
    // Bytes copied (0 when empty), or -1 when n exceeds the capacity.
    int Read(uint8_t* buffer, size_t n);
    // True once a write has dropped unread bytes; cleared by reading it.
    bool TakeOverrun();

private:
    mutable std::mutex mutex_;
    std::vector<uint8_t> storage_;
    size_t capacity_ = 0;
    size_t writePos_ = 0;
    size_t readPos_ = 0;
    size_t available_ = 0;
    bool overrun_ = false;
};
