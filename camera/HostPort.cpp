/*
 * Lends two pointers to camera threads and counts the borrowers, so that Detach can clear both and
 * wait for the count to reach 0.
 */
#include "HostPort.h"

#include "ov.h"

#include <chrono>

namespace {
// How long detaching waits for callbacks still using the host.
constexpr auto kDetachBound = std::chrono::seconds(10);
} // namespace

void HostPort::Attach(OvHost *host)
{
    std::lock_guard lock(m_mutex);
    m_host = host;
}

void HostPort::AttachSink(FrameSink *sink)
{
    std::lock_guard lock(m_mutex);
    m_sink = sink;
}

void HostPort::Detach()
{
    std::unique_lock lock(m_mutex);
    m_host = nullptr;
    m_sink = nullptr;
    // The wait releases m_mutex, so Leave can still count down.
    if (!m_idle.wait_for(lock, kDetachBound, [this] { return m_users == 0; }))
        ovWriteInfo(2, "host and frame sink detached while %d callbacks still used them", m_users);
}

HostPort::Held HostPort::Enter()
{
    std::lock_guard lock(m_mutex);
    // HostUse calls Leave under the same condition; the two must stay alike or the count drifts.
    if (m_host || m_sink)
        ++m_users;
    return {m_host, m_sink};
}

void HostPort::Leave()
{
    std::lock_guard lock(m_mutex);
    if (--m_users == 0)
        m_idle.notify_all();
}
