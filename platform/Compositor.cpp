/*
 * Answers from the forced value if there is one, then with true wherever there is no X11
 * connection to ask, and otherwise from the X server. Nothing is remembered between calls, so each
 * one that reaches the server waits for its replies.
 */
#include "Compositor.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <string>

namespace {
// 0 asks the display, 1 forced off, 2 forced on.
std::atomic<int> g_override{0};

bool AskX11(xcb_connection_t *connection, int screen)
{
    // The selection is named per screen: screen 0 asks for _NET_WM_CM_S0.
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.c_str()), nullptr);
    // A null reply (an error or a lost connection) counts as no manager. Replies belong to the
    // caller, hence the free() calls.
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    if (selection == XCB_ATOM_NONE)
        return false; // nobody ever made the name: no manager
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    if (!owner)
        return false;
    const bool running = owner->owner != XCB_NONE;
    std::free(owner);
    return running;
}
} // namespace

bool Compositor::IsRunning()
{
    const int forced = g_override.load();
    if (forced)
        return forced == 2;
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return true;
    // Qt opens the display on its default screen.
    int screen = 0;
    // ":0.1" means screen 1. A dot before the last colon belongs to the host name, and without a
    // screen part 0 stays.
    const char *display = std::getenv("DISPLAY");
    if (display) {
        const std::string d(display);
        const size_t dot = d.rfind('.');
        if (dot != std::string::npos && dot > d.rfind(':'))
            screen = std::atoi(d.c_str() + dot + 1);
    }
    return AskX11(x11->connection(), screen);
}

void Compositor::SetOverride(std::optional<bool> running)
{
    g_override = running ? (*running ? 2 : 1) : 0;
}
