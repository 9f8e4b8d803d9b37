#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>

struct _XDisplay;

// The X11 connection of the calling thread, shared by the presenters that thread owns and closed
// with the last of them. X errors on the library's own connections are counted here; errors on any
// other connection go to the handler that was installed before ours, so the host's handling stays.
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
    // True once the server reported an error naming this resource (a window, a GC, a segment) since
    // the last call for it; requests are not waited for, so errors are read as they arrive.
    bool TakeErrorFor(unsigned long resource);
    // The server went away; nothing is drawn over this connection any more.
    bool Lost() const { return lost_.load(); }

    // From the error handler.
    void NoteError(unsigned long resource);

    // What a window's structure events told, shared by the presenters of this thread that draw into it.
    struct WindowState {
        int width = 0;
        int height = 0;
        int depth = 0;
        void* visual = nullptr;
        bool mapped = false;
        bool destroyed = false;
    };
    // Follows a window's structure events; the first watcher of a window selects them and reads its
    // attributes from the server (the one wait for a reply), later ones share the state. Null when the
    // server reports the window unknown. Each successful call is paired with an Unwatch.
    const WindowState* Watch(unsigned long window);
    void Unwatch(unsigned long window);
    // Takes in what the server has sent, without waiting, and files it: structure events into the
    // watched windows' states, put completions by shared segment.
    void ReadEvents();
    // True once the server reported a put from this shared segment complete (since the last call).
    bool TakeCompletion(unsigned long segment);

private:
    explicit X11Connection(_XDisplay* display);
    static void InstallErrorHandler();

    _XDisplay* display_;
    bool hasShm_ = false;
    std::atomic<uint64_t> errors_{0};
    struct Watched {
        int users = 0;
        WindowState state;
    };
    std::map<unsigned long, Watched> watched_; // by window; used by the owning thread only
    std::set<unsigned long> completed_;         // segments
    int completionEvent_ = -1;
    std::mutex failedMutex_;
    std::set<unsigned long> failed_; // resources named by errors, until taken
    std::atomic<bool> lost_{false};
};
