/*
 * Hands out the mutex shared by all live sessions, and sends status codes from a copied window
 * list, so a slow host window does not hold up other sessions.
 */
#include "live/LiveSession.h"

#include "window/HostWindowRegistry.h"

#include <algorithm>

std::mutex& LiveSession::LiveLock()
{
    static std::mutex& lock = *new std::mutex();
    return lock;
}

void LiveSession::NotifyWindows(int code)
{
    HWND copy[kWindowSlots];
    {
        std::lock_guard lock(LiveLock());
        std::copy(std::begin(windows), std::end(windows), copy);
    }
    for (HWND hwnd : copy)
        if (hwnd)
            HostWindowRegistry::Instance().SendMessage(hwnd, VISTREL_MSG_STATUS, static_cast<uintptr_t>(handle), code);
}
