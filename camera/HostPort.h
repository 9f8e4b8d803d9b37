#pragma once
// The main window (or a test's fake) the device interface reports to, the frame sink its
// frames go to, and the callbacks using them at the moment.
// Threads: Attach, AttachSink and Detach on the GUI thread; HostUse on camera threads,
// briefly, to count in and out. m_mutex guards both pointers and the user count; Detach
// waits, bounded, on m_idle until no callback uses either. Not held while a frame is routed.
#include <condition_variable>
#include <mutex>

class FrameSink;
class OvHost;

class HostPort
{
public:
    HostPort() = default;
    HostPort(const HostPort &) = delete;
    HostPort &operator=(const HostPort &) = delete;

    void Attach(OvHost *host);
    void AttachSink(FrameSink *sink);
    // Both go. Returns when no callback uses either any more, or after a bound (logged).
    void Detach();

private:
    friend class HostUse;
    struct Held {
        OvHost *host = nullptr;
        FrameSink *sink = nullptr;
    };
    Held Enter();
    void Leave();

    std::mutex m_mutex;
    std::condition_variable m_idle;
    OvHost *m_host = nullptr;
    FrameSink *m_sink = nullptr;
    int m_users = 0;
};
