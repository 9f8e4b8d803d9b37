#pragma once

#include <mutex>
#include <shared_mutex>

// A shared lock that lets a waiting writer in. glibc's rwlock prefers readers, so camera
// threads routing frames back to back could keep the GUI thread's page changes out for
// ever; here a writer holds the gate while it waits, and new readers queue behind it.
// Threads: the main window's routing lock and the comparison page's pane-list lock are
// RouteLocks, taken in that order (docs/threads.md).
class RouteLock
{
public:
    void lock()
    {
        std::lock_guard gate(m_gate);
        m_lock.lock();
    }
    void unlock() { m_lock.unlock(); }

    void lock_shared()
    {
        std::lock_guard gate(m_gate);
        m_lock.lock_shared();
    }
    void unlock_shared() { m_lock.unlock_shared(); }

private:
    std::mutex m_gate;
    std::shared_mutex m_lock;
};
