// The exported host-window functions.
#include "vistrel.h"

#include "window/HostWindowRegistry.h"

// C linkage keeps the exported names unmangled for C callers, and default visibility keeps them
// exported even if the library is built with hidden symbols.
#define VISTREL_EXPORT extern "C" __attribute__((visibility("default")))

VISTREL_EXPORT HWND VistrelHost_CreateWindow(unsigned long x11Window, int width, int height, VistrelWindowProc proc,
                                             void* user)
{
    return HostWindowRegistry::Instance().CreateWindow(x11Window, width, height, proc, user);
}

VISTREL_EXPORT int VistrelHost_DestroyWindow(HWND hwnd)
{
    return HostWindowRegistry::Instance().DestroyWindow(hwnd);
}

VISTREL_EXPORT int VistrelHost_SetWindowSize(HWND hwnd, int width, int height)
{
    return HostWindowRegistry::Instance().SetWindowSize(hwnd, width, height);
}

// The descriptor belongs to the calling thread, whose queue is created here if it has none, so
// call this on the thread that creates the windows and pumps them.
VISTREL_EXPORT int VistrelHost_MessageFd(void)
{
    return HostWindowRegistry::Instance().MessageFd();
}

VISTREL_EXPORT int VistrelHost_PumpMessages(void)
{
    return HostWindowRegistry::Instance().PumpMessages();
}

VISTREL_EXPORT int VistrelHost_SetFrameTap(HWND hwnd, VistrelFrameTap tap, void* user)
{
    return HostWindowRegistry::Instance().SetFrameTap(hwnd, tap, user);
}
