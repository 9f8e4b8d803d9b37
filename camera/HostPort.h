#pragma once
// The main window (or a test's fake) the device interface reports to, and the callbacks
// using it at the moment.
// Threads: Attach and Detach on the GUI thread; HostUse on camera threads, briefly, to count
// in and out. m_mutex guards the host pointer and the user count; Detach waits, bounded, on
// m_idle until no callback uses the host. Not held while a frame is routed.
#include <condition_variable>
#include <mutex>

class OvHost;

class HostPort
{
public:
    HostPort() = default;
    HostPort(const HostPort &) = delete;
    HostPort &operator=(const HostPort &) = delete;

    void Attach(OvHost *host);
    // Returns when no callback uses the host any more, or after a bound (logged).
    void Detach();

private:
    friend class HostUse;
    OvHost *Enter();
    void Leave();

    std::mutex m_mutex;
    std::condition_variable m_idle;
    OvHost *m_host = nullptr;
    int m_users = 0;
};
