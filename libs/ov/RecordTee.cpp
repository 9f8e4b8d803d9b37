#include "RecordTee.h"

#include "CameraSource.h"
#include "Image.h"

#include <libavutil/pixfmt.h>

#include <algorithm>
#include <cstring>

namespace ov {

namespace {
constinit RecordTee g_tee;
} // namespace

RecordTee &RecordTee::instance()
{
    return g_tee;
}

void RecordTee::attach(CamDevice dev, const std::shared_ptr<CameraSource> &camera,
                       const std::shared_ptr<FrameQueue> &slot)
{
    std::lock_guard lock(m_mutex);
    m_links.push_back({dev, camera, camera ? camera->info().displayName : std::string(), slot});
    m_count.store(int(m_links.size()));
}

void RecordTee::detach(const std::shared_ptr<FrameQueue> &slot)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_links, [&](const Link &l) {
        auto s = l.slot.lock();
        return !s || s == slot;
    });
    m_count.store(int(m_links.size()));
}

void RecordTee::offer(CamDevice dev, const std::shared_ptr<CameraSource> &camera, const Image &image,
                      std::chrono::steady_clock::time_point takenAt)
{
    if (m_count.load(std::memory_order_relaxed) == 0 || image.empty())
        return;
    std::vector<std::shared_ptr<FrameQueue>> targets;
    {
        std::lock_guard lock(m_mutex);
        for (Link &l : m_links) {
            if (l.dev != dev) {
                const auto was = l.camera.lock();
                const bool gone = !was || was->removed.load();
                if (!gone || l.name.empty() || !camera || camera->info().displayName != l.name)
                    continue;
                l.dev = dev;
                l.camera = camera;
            }
            if (auto s = l.slot.lock())
                targets.push_back(std::move(s));
        }
    }
    const int format = image.channels() == 1 ? AV_PIX_FMT_GRAY8 : AV_PIX_FMT_BGR24;
    for (const auto &slot : targets) {
        auto f = slot->acquire(image.width(), image.height(), format, image.stride());
        std::memcpy(f->data.data(), image.data(), size_t(image.stride()) * image.height());
        slot->publish(std::move(f), takenAt);
    }
}

} // namespace ov
