/*
 * Hands commands from any thread to a consumer under one mutex and one condition variable. Push
 * decides by command code whether to append, merge or refuse; Take removes from the front; Stop is
 * final and wakes every waiter.
 */
#include "WifiCommandQueue.h"

#include <algorithm>

WifiCommandQueue::WifiCommandQueue(Clock clock)
    : m_clock(std::move(clock))
{
}

bool WifiCommandQueue::Push(const WifiCommand &command)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopped)
            return false;
        auto same = std::find_if(m_commands.begin(), m_commands.end(),
                                 [&](const WifiCommand &c) { return c.code == command.code; });
        if (command.code == WifiCommand::FetchTable) {
            const auto now = m_clock();
            // A fetch queued at 10.0 s blocks another at 10.9 s even if it was already taken; at
            // 11.0 s one may enter.
            if (same != m_commands.end() || (m_lastFetch && now - *m_lastFetch < kFetchInterval))
                return false;
            if (int(m_commands.size()) >= kCapacity)
                return false;
            m_lastFetch = now;
            m_commands.push_back(command);
        } else if (command.code == WifiCommand::ChangeSize && same != m_commands.end()) {
            // The waiting command keeps its turn, and this works on a full queue too.
            same->position = command.position;
        } else {
            if (int(m_commands.size()) >= kCapacity)
                return false;
            m_commands.push_back(command);
        }
    }
    // Take and WaitForStop share this condition, so waking just one could pick a waiter that has
    // no use for a command.
    m_wake.notify_all();
    return true;
}

std::optional<WifiCommand> WifiCommandQueue::Take(std::chrono::milliseconds bound)
{
    std::unique_lock lock(m_mutex);
    // A stop takes precedence: commands still queued are not handed out.
    if (!m_wake.wait_for(lock, bound, [this] { return m_stopped || !m_commands.empty(); }) || m_stopped)
        return std::nullopt;
    WifiCommand command = m_commands.front();
    m_commands.pop_front();
    return command;
}

void WifiCommandQueue::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_wake.notify_all();
}

bool WifiCommandQueue::IsStopped() const
{
    std::lock_guard lock(m_mutex);
    return m_stopped;
}

bool WifiCommandQueue::WaitForStop(std::chrono::milliseconds bound)
{
    std::unique_lock lock(m_mutex);
    return m_wake.wait_for(lock, bound, [this] { return m_stopped; });
}
