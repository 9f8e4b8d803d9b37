// The frames a window manager puts around our windows. Without a compositor a window the
// program hides stays on the screen until the manager takes its frame away, later and in
// another process: a picture of the screen taken before then still shows the window.
#pragma once

#include <QList>
#include <QWindow>

#include <chrono>
#include <cstdint>

struct xcb_connection_t;

class WindowFrames
{
public:
    // Waits, at most `bound`, until none of `windows` shows on the screen: each is unmapped
    // and so is the frame the manager put it in. True when they are gone (or the platform
    // is not X11).
    static bool WaitGone(const QList<WId> &windows, std::chrono::milliseconds bound);
    static bool WaitGone(xcb_connection_t *connection, const QList<uint32_t> &windows,
                         std::chrono::milliseconds bound);
    // Stacks `window`, which bypasses the manager, directly under the lowest of the frames that
    // hold `above` and show: the manager's raises of them never go over a window it does not
    // manage. Nothing happens while none of them shows (or the platform is not X11).
    static void StackUnder(WId window, const QList<WId> &above);
    static void StackUnder(xcb_connection_t *connection, uint32_t window, const QList<uint32_t> &above);
};
