/*
 * Window state is asked from the X server directly, because the manager's frames belong to another
 * process and Qt does not report them. Two tree walks carry the work: one decides whether a window
 * or its frame is still viewable, the other finds its top-level frame. WaitGone polls the first
 * until nothing shows or time is up; StackUnder uses both to pick the frame to go beneath. The WId
 * overloads fetch Qt's connection and narrow the ids.
 */
#include "WindowFrames.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <thread>

namespace {
// xcb hands out replies allocated with malloc, so they need free, not delete.
struct FreeReply {
    void operator()(void *p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// Whether `window`, or the top-level window that holds it (the manager's frame), is still
// viewable. A window the manager let go of hangs from the root again.
bool Shows(xcb_connection_t *c, xcb_window_t window)
{
    for (;;) {
        Reply<xcb_get_window_attributes_reply_t> attrs(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
        if (!attrs || attrs->map_state != XCB_MAP_STATE_VIEWABLE) {
            // Unviewable: itself unmapped, or some ancestor is. Only the top one can keep the
            // old picture on the screen.
            Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
            // At the root's child the climb ends: nothing above it could still show the window. A
            // failed reply means that the window no longer exists.
            if (!tree || tree->parent == tree->root || tree->parent == XCB_NONE)
                return false;
            window = tree->parent;
            continue;
        }
        return true;
    }
}

// The window hanging from the root that holds `window` (the manager's frame, or the window
// itself); none when it is gone.
xcb_window_t TopOf(xcb_connection_t *c, xcb_window_t window)
{
    for (;;) {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree || tree->parent == XCB_NONE)
            return XCB_NONE;
        if (tree->parent == tree->root)
            return window;
        window = tree->parent;
    }
}

xcb_connection_t *QtConnection()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}
} // namespace

void WindowFrames::StackUnder(xcb_connection_t *c, uint32_t window, const QList<uint32_t> &above)
{
    if (!c || window == XCB_NONE || above.isEmpty())
        return;
    QList<xcb_window_t> frames;
    xcb_window_t root = XCB_NONE;
    for (uint32_t w : above) {
        const xcb_window_t top = TopOf(c, w);
        // Skips a window that is gone, one held by `window` itself, which cannot be its own
        // sibling, and one that does not show.
        if (top == XCB_NONE || top == window || !Shows(c, w))
            continue;
        frames.append(top);
    }
    if (frames.isEmpty())
        return;
    // If this query fails, root stays XCB_NONE, the next query fails too and nothing is moved.
    if (Reply<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr)})
        root = tree->root;
    Reply<xcb_query_tree_reply_t> stack(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!stack)
        return;
    // The root's children come bottom first.
    const xcb_window_t *children = xcb_query_tree_children(stack.get());
    const int count = xcb_query_tree_children_length(stack.get());
    for (int i = 0; i < count; ++i) {
        // The first match is the lowest frame. With children A, F2, W, F1 and the frames F1 and
        // F2, W goes directly below F2 and so below F1 as well.
        if (!frames.contains(children[i]))
            continue;
        const uint32_t values[] = {children[i], XCB_STACK_MODE_BELOW};
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
        // Requests are buffered; without the flush the move could wait for some later call.
        xcb_flush(c);
        return;
    }
}

void WindowFrames::StackUnder(WId window, const QList<WId> &above)
{
    QList<uint32_t> ids;
    for (WId w : above)
        ids.append(uint32_t(w));
    StackUnder(QtConnection(), uint32_t(window), ids);
}

bool WindowFrames::WaitGone(xcb_connection_t *connection, const QList<uint32_t> &windows,
                            std::chrono::milliseconds bound)
{
    if (!connection || windows.isEmpty())
        return true;
    const auto until = std::chrono::steady_clock::now() + bound;
    for (;;) {
        bool any = false;
        for (uint32_t w : windows)
            any = any || Shows(connection, w);
        if (!any)
            return true;
        // Tested after the look at the windows, so even a bound of zero gets one real check.
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool WindowFrames::WaitGone(const QList<WId> &windows, std::chrono::milliseconds bound)
{
    xcb_connection_t *c = QtConnection();
    if (!c)
        return true;
    QList<uint32_t> ids;
    for (WId w : windows)
        ids.append(uint32_t(w));
    return WaitGone(c, ids, bound);
}
