#pragma once
// The main window's values that shape the main camera's frames and captures: written on the
// GUI thread, read by the frame router for the device interface on camera threads, without a
// lock. The window keeps them among its values (WindowValues); the names are the window's own.
#include "LiveViewAngle.h"

#include <atomic>

struct FrameValues
{
    // The live view's angle; the snapshot page turns the shown picture by it and captures take it.
    LiveViewAngle viewAngle;
    std::atomic<bool> autoCrop{false};
    // The picture is frozen; with noBackground its shown frames lose their background.
    std::atomic<bool> paused{false};
    std::atomic<bool> noBackground{true};
};
