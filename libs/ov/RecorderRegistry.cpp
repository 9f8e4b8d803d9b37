/*
 * Keeps weak references to recorders and, when the registry is destroyed, stops those still
 * running.
 */
#include "RecorderRegistry.h"

#include "HandleTable.h"
#include "LogFile.h"
#include "VideoRecorder.h"

#include <algorithm>

extern "C" {
#include <libavutil/log.h>
}

namespace ov {

RecorderRegistry &RecorderRegistry::instance()
{
    static RecorderRegistry registry;
    return registry;
}

RecorderRegistry::RecorderRegistry()
{
    // Made first, these outlive the registry.
    HandleTable::instance();
    LogFile::instance();
    // The encoders' progress notes are not for the program's output.
    if (av_log_get_level() == AV_LOG_INFO)
        av_log_set_level(AV_LOG_ERROR);
}

RecorderRegistry::~RecorderRegistry()
{
    // Strong references are gathered under the lock, but stop() runs after its release, so no
    // recorder is stopped with m_mutex held.
    std::vector<std::shared_ptr<VideoRecorder>> live;
    {
        std::lock_guard lock(m_mutex);
        for (auto &w : m_recorders)
            if (auto r = w.lock())
                live.push_back(std::move(r));
    }
    for (auto &r : live)
        if (r->running())
            r->stop();
}

void RecorderRegistry::add(const std::shared_ptr<VideoRecorder> &recorder)
{
    std::lock_guard lock(m_mutex);
    // Dropping dead entries on each add keeps the list from growing with every recorder ever made.
    std::erase_if(m_recorders, [](const std::weak_ptr<VideoRecorder> &w) { return w.expired(); });
    m_recorders.push_back(recorder);
}

} // namespace ov
