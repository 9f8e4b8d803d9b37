/*
 * Runs the camera library's repair on a worker thread started by the constructor; stopping sets an
 * atomic flag that the library polls through a callback, then joins.
 */
#include "RecordingRepairer.h"

#include "ov.h"

RecordingRepairer::RecordingRepairer()
    : m_thread([this] { Run(); })
{
}

RecordingRepairer::~RecordingRepairer()
{
    Stop();
}

void RecordingRepairer::Stop()
{
    m_stop.store(true);
    if (m_thread.joinable())
        m_thread.join(); // bounded: the repair asks for the stop between packets
}

bool RecordingRepairer::WaitFinished(std::chrono::milliseconds bound)
{
    std::unique_lock lock(m_mutex);
    return m_doneChanged.wait_for(lock, bound, [this] { return m_finished; });
}

void RecordingRepairer::Run()
{
    const auto stopped = [](void *self) { return static_cast<RecordingRepairer *>(self)->m_stop.load() ? 1 : 0; };
    ovVideoCapRepairCutRecordings(stopped, this);
    {
        // Set under the mutex, so a waiter between testing the flag and going to sleep cannot miss
        // the notification.
        std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_doneChanged.notify_all();
}
