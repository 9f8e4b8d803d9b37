#pragma once
// Hands copies of camera frames to the recorders that record those cameras.
// The preview thread offers every frame before the program's callback, which
// may change the picture in place. A camera unplugged and plugged back in (the
// same display name: same product in the same port) feeds its recordings again
// through whichever handle previews it then.
#include "FrameQueue.h"
#include "ov.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ov {

class CameraSource;
class Image;

class RecordTee {
public:
    static RecordTee &instance();
    // Constant-initialised before main, so it outlives the preview threads and
    // recorders that static destruction ends.
    constexpr RecordTee() = default;

    // camera: the camera dev previews (null for a stale handle: never rebound).
    void attach(CamDevice dev, const std::shared_ptr<CameraSource> &camera, const std::shared_ptr<FrameQueue> &slot);
    void detach(const std::shared_ptr<FrameQueue> &slot);
    // True while any recording takes frames.
    bool wanted() const { return m_count.load(std::memory_order_relaxed) > 0; }
    // Copies image into every slot attached to dev, or to a camera of the same name
    // that has gone; nearly free when no slot is attached.
    // takenAt: when the camera took the picture.
    void offer(CamDevice dev, const std::shared_ptr<CameraSource> &camera, const Image &image,
               std::chrono::steady_clock::time_point takenAt);

private:
    struct Link {
        CamDevice dev;
        std::weak_ptr<CameraSource> camera;
        std::string name; // the camera's display name
        std::weak_ptr<FrameQueue> slot;
    };
    std::mutex m_mutex;
    std::vector<Link> m_links;
    std::atomic<int> m_count{0};
};

} // namespace ov
