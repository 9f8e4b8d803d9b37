/*
 * Ends a timed wait early: Stop raises a count under the mutex and wakes the waiters, and each
 * wait compares that count with the one it began with.
 */
#include "PreviewStop.h"

void PreviewStop::Stop(bool finally)
{
    {
        std::lock_guard lock(m_mutex);
        ++m_stops;
        if (finally)
            m_final = true;
    }
    m_wake.notify_all();
}

bool PreviewStop::WaitUnlessStopped(std::chrono::milliseconds bound)
{
    std::unique_lock lock(m_mutex);
    // Stops made before this point do not end the wait, unless one was final.
    const unsigned stops = m_stops;
    ++m_waiting;
    const bool stopped = m_wake.wait_for(lock, bound, [this, stops] { return m_final || m_stops != stops; });
    --m_waiting;
    return stopped;
}

bool PreviewStop::IsWaiting()
{
    std::lock_guard lock(m_mutex);
    return m_waiting > 0;
}
