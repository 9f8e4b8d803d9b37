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

void HostPort::Detach()
{
    std::unique_lock lock(m_mutex);
    m_host = nullptr;
    if (!m_idle.wait_for(lock, kDetachBound, [this] { return m_users == 0; }))
        ovWriteInfo(2, "host detached while %d callbacks still used it", m_users);
}

OvHost *HostPort::Enter()
{
    std::lock_guard lock(m_mutex);
    if (m_host)
        ++m_users;
    return m_host;
}

void HostPort::Leave()
{
    std::lock_guard lock(m_mutex);
    if (--m_users == 0)
        m_idle.notify_all();
}
