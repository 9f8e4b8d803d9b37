#pragma once
// The threads of one previewing device. The capture thread only takes each frame from the
// camera, copies its bytes out and hands the buffer straight back, so the camera never waits
// for the program. The frame thread hands every frame as it came to the recordings (their own
// thread converts it) and converts the newest to a BGR image for the frame callback, one at a
// time; frames the callback was too busy for are left out of the view, never out of a recording.
#include "CameraSource.h"
#include "RawFrameQueue.h"
#include "ov.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace ov {

class PreviewThread {
public:
    // onGone runs on the frame thread when the camera disappears mid-stream.
    using GoneHandler = std::function<void(const std::shared_ptr<CameraSource> &)>;

    PreviewThread(CamDevice dev, std::shared_ptr<CameraSource> source, std::unique_ptr<FrameStream> stream,
                  OvFrameCallback callback, GoneHandler onGone, std::function<bool()> predecessorEnded = {});
    ~PreviewThread();
    // Stops the thread and waits for it, unless called on it (then it ends
    // once the running callback returns).
    void shutdown();
    PreviewThread(const PreviewThread &) = delete;
    PreviewThread &operator=(const PreviewThread &) = delete;

    bool onThread() const { return std::this_thread::get_id() == m_thread.get_id(); }
    bool ended() const { return m_shared->ended.load(); }
    void setPaused(bool on) { m_shared->paused.store(on); }
    bool paused() const { return m_shared->paused.load(); }
    int fps() const { return m_shared->stream->fps(); }

    // True once the thread has stopped calling back (for a successor to wait on).
    std::function<bool()> endedProbe() const;

    // Frames the frame thread has finished with (called back, or left out of the view).
    uint64_t delivered() const;
    // Waits until at least target frames are finished with; returns the count reached.
    uint64_t waitDelivered(uint64_t target, int timeoutMs) const;

private:
    struct Shared {
        CamDevice dev = 0;
        std::shared_ptr<CameraSource> source;
        std::unique_ptr<FrameStream> stream;
        OvFrameCallback callback = nullptr;
        GoneHandler onGone;
        std::function<bool()> predecessorEnded;
        // Apart from the rest: a successor's probe must not keep the stream (and with it
        // the camera's node and buffers) open after a stop.
        std::shared_ptr<std::atomic<bool>> finished = std::make_shared<std::atomic<bool>>(false);
        std::atomic<bool> stop{false};
        std::atomic<bool> paused{false};
        std::atomic<bool> ended{false};
        std::atomic<bool> gone{false}; // the capture thread found the camera unplugged
        RawFrameQueue frames;
        mutable std::mutex mutex;
        mutable std::condition_variable cv;
        uint64_t delivered = 0;
    };
    static void run(std::shared_ptr<Shared> s);
    static void capture(std::shared_ptr<Shared> s);

    std::shared_ptr<Shared> m_shared;
    std::mutex m_joinMutex;
    std::thread m_thread;
};

} // namespace ov
