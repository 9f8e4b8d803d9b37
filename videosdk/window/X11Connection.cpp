/*
 * Gives each thread one Xlib connection and counts the X errors that belong to it.
 * ForCurrentThread installs the process-wide error handler before opening a display; the
 * constructor then enters its counter in a map keyed by Display, where OnXError finds it. One
 * mutex protects that map, a second one serialises the extension calls.
 */
#include "window/X11Connection.h"

#include "common/TraceSink.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <map>
#include <mutex>

namespace {
struct OwnConnections {
    std::mutex mutex;
    std::map<Display*, std::atomic<uint64_t>*> counters;
    XErrorHandler previous = nullptr;
};

OwnConnections& Connections()
{
    // Lives as long as the process: Xlib may call the handler until the last connection closes.
    static OwnConnections& connections = *new OwnConnections();
    return connections;
}

int OnXError(Display* display, XErrorEvent* event)
{
    XErrorHandler previous = nullptr;
    {
        std::lock_guard lock(Connections().mutex);
        auto it = Connections().counters.find(display);
        if (it != Connections().counters.end()) {
            it->second->fetch_add(1);
            return 0;
        }
        previous = Connections().previous;
    }
    // Called after the lock is released, so the earlier handler never runs under our mutex.
    return previous ? previous(display, event) : 0;
}
}

std::unique_lock<std::mutex> X11Connection::ExtensionGuard()
{
    // Lives as long as the process, as the connections may.
    static std::mutex& mutex = *new std::mutex();
    return std::unique_lock(mutex);
}

void X11Connection::InstallErrorHandler()
{
    static std::once_flag once;
    // Once only: a second installation would get OnXError back as the previous handler, and
    // forwarding to it would recurse without end.
    std::call_once(once, [] {
        XErrorHandler previous = XSetErrorHandler(&OnXError);
        std::lock_guard lock(Connections().mutex);
        Connections().previous = previous;
    });
}

std::shared_ptr<X11Connection> X11Connection::ForCurrentThread()
{
    // Weak, so the thread itself does not keep the connection open; after the last presenter lets
    // go, the next call opens a new one.
    thread_local std::weak_ptr<X11Connection> current;
    if (auto existing = current.lock())
        return existing;
    InstallErrorHandler();
    Display* display = nullptr;
    {
        auto guard = ExtensionGuard();
        display = XOpenDisplay(nullptr);
    }
    if (!display) {
        vtrace("Cannot open the X display.\n");
        return nullptr;
    }
    std::shared_ptr<X11Connection> connection(new X11Connection(display));
    current = connection;
    return connection;
}

X11Connection::X11Connection(_XDisplay* display) : display_(display)
{
    {
        // Registered before the first query, so an error from that query is already counted here.
        std::lock_guard lock(Connections().mutex);
        Connections().counters[display_] = &errors_;
    }
    {
        auto guard = ExtensionGuard();
        hasShm_ = XShmQueryExtension(display_) == True;
    }
    // A lost server ends this connection, not the host's process (Xlib's default exits).
    XSetIOErrorExitHandler(
        display_, [](Display*, void* self) { static_cast<X11Connection*>(self)->lost_ = true; }, this);
}

X11Connection::~X11Connection()
{
    {
        // The map's mutex must not be held here: closing can still deliver errors, and OnXError
        // locks that mutex.
        auto guard = ExtensionGuard();
        XCloseDisplay(display_);
    }
    // Another thread may have opened a connection at the same address meanwhile.
    std::lock_guard lock(Connections().mutex);
    auto it = Connections().counters.find(display_);
    if (it != Connections().counters.end() && it->second == &errors_)
        Connections().counters.erase(it);
}
