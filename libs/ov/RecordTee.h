#pragma once
// Hands copies of camera frames to the recorders that record those cameras.
// The preview thread offers every frame before the program's callback, which
// may change the picture in place.
#include "LatestFrame.h"
#include "ov.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace ov {

class Image;

class RecordTee {
public:
    static RecordTee &instance();
    // Constant-initialised before main, so it outlives the preview threads and
    // recorders that static destruction ends.
    constexpr RecordTee() = default;

    void attach(CamDevice dev, const std::shared_ptr<LatestFrame> &slot);
    void detach(const std::shared_ptr<LatestFrame> &slot);
    // Copies image into every slot attached to dev; nearly free when none is.
    void offer(CamDevice dev, const Image &image);

private:
    struct Link {
        CamDevice dev;
        std::weak_ptr<LatestFrame> slot;
    };
    std::mutex m_mutex;
    std::vector<Link> m_links;
    std::atomic<int> m_count{0};
};

} // namespace ov
