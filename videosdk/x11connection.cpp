/*
 * Keeps one Xlib connection per thread and turns what the server sends into state that can be read
 * without a round trip. Errors arrive through OnXError, which finds the connection by its Display
 * and has NoteError file the resource. Window changes and put completions arrive through
 * ReadEvents, so they show up only after it is called. Watch must come first for a window's events
 * to be kept, and the Take methods consume what they report.
 */
#include "x11connection.h"

#include "tracesink.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <map>
#include <mutex>

namespace {
struct OwnConnections {
    std::mutex mutex;
    std::map<Display*, X11Connection*> counters;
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
            // Called under the map's mutex, so the destructor, which needs it to remove the entry,
            // cannot finish meanwhile. NoteError takes failedMutex_ inside it; the reverse order
            // could deadlock.
            it->second->NoteError(event->resourceid);
            return 0;
        }
        previous = Connections().previous;
    }
    return previous ? previous(display, event) : 0;
}
}

void X11Connection::InstallErrorHandler()
{
    static std::once_flag once;
    // A second installation would return OnXError as its own predecessor, and forwarding would
    // never end.
    std::call_once(once, [] {
        XErrorHandler previous = XSetErrorHandler(&OnXError);
        std::lock_guard lock(Connections().mutex);
        Connections().previous = previous;
    });
}

std::shared_ptr<X11Connection> X11Connection::ForCurrentThread()
{
    thread_local std::weak_ptr<X11Connection> current;
    if (auto existing = current.lock())
        return existing;
    InstallErrorHandler();
    Display* display = XOpenDisplay(nullptr);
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
        std::lock_guard lock(Connections().mutex);
        Connections().counters[display_] = this;
    }
    // completionEvent_ stays -1 without the extension, which no event type equals, so ReadEvents
    // then files no completions.
    hasShm_ = XShmQueryExtension(display_) == True;
    if (hasShm_)
        completionEvent_ = XShmGetEventBase(display_) + ShmCompletion;
    // A lost server ends this connection, not the host's process (Xlib's default exits).
    XSetIOErrorExitHandler(
        display_, [](Display*, void* self) { static_cast<X11Connection*>(self)->lost_ = true; }, this);
}

X11Connection::~X11Connection()
{
    // Closed without the map's mutex, which OnXError needs if closing delivers errors.
    XCloseDisplay(display_);
    // Another thread may have opened a connection at the same address meanwhile.
    std::lock_guard lock(Connections().mutex);
    auto it = Connections().counters.find(display_);
    if (it != Connections().counters.end() && it->second == this)
        Connections().counters.erase(it);
}

// Repeated errors for one resource share an entry: three for the same window raise ErrorCount by
// three but give a single true from TakeErrorFor.
void X11Connection::NoteError(unsigned long resource)
{
    errors_.fetch_add(1);
    std::lock_guard lock(failedMutex_);
    if (failed_.size() < 1024) // bounded whatever a server sends
        failed_.insert(resource);
}

bool X11Connection::TakeErrorFor(unsigned long resource)
{
    std::lock_guard lock(failedMutex_);
    return failed_.erase(resource) > 0;
}

// The returned pointer leads into a std::map node, which stays put while other windows come and
// go; it ends with the last Unwatch.
const X11Connection::WindowState* X11Connection::Watch(unsigned long window)
{
    auto it = watched_.find(window);
    if (it != watched_.end()) {
        ++it->second.users;
        return &it->second.state;
    }
    // Selected before the attributes are read, so no change after them goes unseen.
    XSelectInput(display_, window, StructureNotifyMask);
    XWindowAttributes attributes{};
    const Status ok = XGetWindowAttributes(display_, window, &attributes);
    if (!ok || TakeErrorFor(window))
        return nullptr;
    // Entered only after success, so a failed Watch leaves nothing to undo.
    Watched& w = watched_[window];
    w.users = 1;
    w.state.width = attributes.width;
    w.state.height = attributes.height;
    w.state.depth = attributes.depth;
    w.state.visual = attributes.visual;
    // Mapped, even under an unmapped parent: the server then clips the whole put away.
    w.state.mapped = attributes.map_state != IsUnmapped;
    return &w.state;
}

void X11Connection::Unwatch(unsigned long window)
{
    auto it = watched_.find(window);
    // With two watchers the first call takes users from 2 to 1 and returns; the second reaches 0
    // and goes on.
    if (it == watched_.end() || --it->second.users > 0)
        return;
    // Nothing is sent for a destroyed window, as the server would answer with an error.
    if (!it->second.state.destroyed && !Lost())
        XSelectInput(display_, window, NoEventMask);
    watched_.erase(it);
}

void X11Connection::ReadEvents()
{
    if (Lost())
        return;
    XEventsQueued(display_, QueuedAfterReading); // what has arrived, without waiting
    // Counts events already in local memory, so XNextEvent finds one and does not block.
    while (XQLength(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        // The type's number is known only at run time, so it cannot be a case label below.
        if (event.type == completionEvent_) {
            if (completed_.size() < 1024) // bounded whatever a server sends
                completed_.insert(reinterpret_cast<XShmCompletionEvent&>(event).shmseg);
            continue;
        }
        auto it = watched_.find(event.xany.window);
        if (it == watched_.end())
            continue; // a window no longer watched
        WindowState& state = it->second.state;
        switch (event.type) {
        case ConfigureNotify:
            state.width = event.xconfigure.width;
            state.height = event.xconfigure.height;
            break;
        case MapNotify:
            state.mapped = true;
            break;
        case UnmapNotify:
            state.mapped = false;
            break;
        case DestroyNotify:
            // Only marked: watchers still hold pointers to this state, so the entry remains until
            // Unwatch.
            state.destroyed = true;
            break;
        default:
            break;
        }
    }
}

// Completions are kept as a set, so two for one segment read before this call yield one true.
bool X11Connection::TakeCompletion(unsigned long segment)
{
    return completed_.erase(segment) > 0;
}
