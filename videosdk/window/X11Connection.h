#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

struct _XDisplay;

// The X11 connection of the calling thread, shared by the presenters that thread owns and closed
// with the last of them. X errors on the library's own connections are counted here; errors on any
// other connection go to the handler that was installed before ours, so the host's handling stays.
// Threads: each connection is used by its own thread only; ExtensionGuard's lock is the one all
// threads share, held only around the calls named there. The error handler's lock may be taken under
// it (errors reported during those calls), never the other way round.
class X11Connection {
public:
    // Null when no display can be opened (DISPLAY unset or unreachable).
    static std::shared_ptr<X11Connection> ForCurrentThread();
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    _XDisplay* Get() const { return display_; }
    bool HasShm() const { return hasShm_; }
    // Errors the server reported for requests on this connection so far.
    uint64_t ErrorCount() const { return errors_.load(); }
    // The server went away; nothing is drawn over this connection any more.
    bool Lost() const { return lost_.load(); }

    // Held around every call into the X extension library (MIT-SHM) and around opening and closing a
    // connection: that library keeps one list of displays per extension for the whole process, and
    // it was found corrupted (a crash) when sessions started and stopped while others drew, each on
    // its own connection. Per picture it covers only the put request, not the wait for the server;
    // opening, querying and closing a connection (once each) exchange with the server under it.
    static std::unique_lock<std::mutex> ExtensionGuard();

private:
    explicit X11Connection(_XDisplay* display);
    static void InstallErrorHandler();

    _XDisplay* display_;
    bool hasShm_ = false;
    std::atomic<uint64_t> errors_{0};
    std::atomic<bool> lost_{false};
};
