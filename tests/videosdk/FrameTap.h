/*
 * Copies each presented picture into a short history, so that a test can wait for a number of
 * pictures and then look at their pixels. Tap is the callback and gets the FrameTap as its user
 * pointer; it may run on another thread than the readers, which return copies made under the same
 * mutex. count_ keeps rising while old frames are dropped.
 */
#pragma once
#include "vistrel.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

// Keeps the frames presented to one virtual window.
class FrameTap {
public:
    struct Frame {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> bgra; // width * 4 per row
        // R, G, B at (x, y).
        std::array<uint8_t, 3> At(int x, int y) const
        {
            // The point must lie inside the picture. At width 160, (10, 15) starts at byte (15 *
            // 160 + 10) * 4 = 9640.
            const uint8_t* p = bgra.data() + (static_cast<size_t>(y) * width + x) * 4;
            return {p[2], p[1], p[0]};
        }
    };

    static void Tap(HWND, const unsigned char* bgra, int width, int height, int stride, void* user)
    {
        auto* self = static_cast<FrameTap*>(user);
        Frame frame;
        frame.width = width;
        frame.height = height;
        frame.bgra.resize(static_cast<size_t>(width) * height * 4);
        // Row by row, since stride may differ from width * 4; the copy has no padding, which At
        // relies on.
        for (int y = 0; y < height; ++y)
            std::copy(bgra + static_cast<ptrdiff_t>(y) * stride, bgra + static_cast<ptrdiff_t>(y) * stride + width * 4,
                      frame.bgra.begin() + static_cast<ptrdiff_t>(y) * width * 4);
        {
            std::lock_guard lock(self->mutex_);
            self->frames_.push_back(std::move(frame));
            if (self->frames_.size() > self->keep_)
                self->frames_.erase(self->frames_.begin());
            ++self->count_;
        }
        self->changed_.notify_all();
    }

    explicit FrameTap(size_t keep = 4) : keep_(keep) {}
    size_t Count() const
    {
        std::lock_guard lock(mutex_);
        return count_;
    }
    bool WaitCount(size_t count, std::chrono::milliseconds limit)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return count_ >= count; });
    }
    // Before the first picture this is a 0 x 0 frame without bytes.
    Frame Last() const
    {
        std::lock_guard lock(mutex_);
        return frames_.empty() ? Frame{} : frames_.back();
    }
    std::vector<Frame> Frames() const
    {
        std::lock_guard lock(mutex_);
        return frames_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Frame> frames_;
    size_t keep_;
    size_t count_ = 0;
};
