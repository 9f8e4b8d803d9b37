#include "WindowFrames.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <thread>

namespace {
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
            if (!tree || tree->parent == tree->root || tree->parent == XCB_NONE)
                return false;
            window = tree->parent;
            continue;
        }
        return true;
    }
}
} // namespace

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
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool WindowFrames::WaitGone(const QList<WId> &windows, std::chrono::milliseconds bound)
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return true;
    QList<uint32_t> ids;
    for (WId w : windows)
        ids.append(uint32_t(w));
    return WaitGone(x11->connection(), ids, bound);
}
