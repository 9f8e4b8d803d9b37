// Whether the desktop has a compositing manager: without one, window opacity and
// translucent windows do not show what lies below them.
#pragma once

#include <optional>

class Compositor
{
public:
    // On X11, whether a compositing manager owns the screen's _NET_WM_CM_Sn selection.
    // Other platforms compose their windows themselves: true.
    static bool IsRunning();
    // Tests force an answer; nullopt asks the display again.
    static void SetOverride(std::optional<bool> running);
};
