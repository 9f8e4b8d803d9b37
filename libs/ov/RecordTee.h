#pragma once
// Hands copies of camera frames, as the camera gave them, to the recorders that record those
// cameras. The preview thread offers every frame before the program's callback, which may
// change the picture in place. A camera unplugged and plugged back in (the
// same display name: same product in the same port) feeds its recordings again
// through whichever handle previews it then.
#include "FrameQueue.h"
#include "RawFrame.h"
#include "ov.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ov {

class CameraSource;

class RecordTee {
public:
    static RecordTee &instance();
    // Constant-initialised before main, so it outlives the preview threads and
    // recorders that static destruction ends.
    constexpr RecordTee() = default;

    // camera: the camera dev previews (null for a stale handle: never rebound).
    void attach(CamDevice dev, const std::shared_ptr<CameraSource> &camera, const std::shared_ptr<FrameQueue> &slot);
    void detach(const std::shared_ptr<FrameQueue> &slot);
    // Copies a camera's frame as it came (MJPEG or YUYV) into every slot attached to dev, or to a
    // camera of the same name that has gone: the recording thread converts it, the camera's
    // thread only copies its bytes. Nearly free when no slot is attached. Returns the most
    // frames any of those slots has waiting for its recording (0 without one).
    size_t offer(CamDevice dev, const std::shared_ptr<CameraSource> &camera, const RawFrame &frame);

private:
    // The slots taking dev's frames (rebinding those of a camera of the same name that has gone).
    std::vector<std::shared_ptr<FrameQueue>> targets(CamDevice dev, const std::shared_ptr<CameraSource> &camera);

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
