/*
 * Copies raw camera frames into the queues of the recorders attached to that camera. attach and
 * detach edit a list of links under the mutex and mirror its size in an atomic, which offer reads
 * first so it can leave without locking. offer then gets the matching queues from targets and
 * fills one buffer per queue with the mutex already released. Links hold weak pointers, so the
 * list keeps neither a camera nor a queue alive.
 */
#include "RecordTee.h"

#include "CameraSource.h"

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
        // Links whose queue has already died go along with the one asked for.
        auto s = l.slot.lock();
        return !s || s == slot;
    });
    m_count.store(int(m_links.size()));
}

std::vector<std::shared_ptr<FrameQueue>> RecordTee::targets(CamDevice dev, const std::shared_ptr<CameraSource> &camera)
{
    std::vector<std::shared_ptr<FrameQueue>> targets;
    std::lock_guard lock(m_mutex);
    for (Link &l : m_links) {
        if (l.dev != dev) {
            const auto was = l.camera.lock();
            const bool gone = !was || was->removed.load();
            // A link moves to the new handle only when its old camera is gone and both names
            // match; later frames then match on dev directly.
            if (!gone || l.name.empty() || !camera || camera->info().displayName != l.name)
                continue;
            l.dev = dev;
            l.camera = camera;
        }
        if (auto s = l.slot.lock())
            targets.push_back(std::move(s));
    }
    return targets;
}

size_t RecordTee::offer(CamDevice dev, const std::shared_ptr<CameraSource> &camera, const RawFrame &frame)
{
    if (m_count.load(std::memory_order_relaxed) == 0 || frame.bytes == 0 || frame.width <= 0 || frame.height <= 0)
        return 0;
    const bool yuyv = frame.format == 1;
    if (yuyv && (frame.stride < frame.width * 2 || frame.bytes < size_t(frame.stride) * frame.height))
        return 0; // short: the preview drops it as well
    size_t waiting = 0;
    for (const auto &slot : targets(dev, camera)) {
        auto f = yuyv ? slot->acquire(frame.width, frame.height, AV_PIX_FMT_YUYV422, frame.stride)
                      : slot->acquire(frame.width, frame.height, RecordFrame::kMjpeg, 0);
        const size_t bytes = yuyv ? size_t(frame.stride) * frame.height : frame.bytes;
        // MJPEG has no stride, so the bytes received set the size. YUYV keeps the buffer as
        // acquired: 640x480 at stride 1280 copies 614400 bytes.
        if (!yuyv)
            f->data.resize(bytes);
        std::memcpy(f->data.data(), frame.data, bytes);
        waiting = std::max(waiting, slot->publish(std::move(f), frame.at));
    }
    return waiting;
}

} // namespace ov
