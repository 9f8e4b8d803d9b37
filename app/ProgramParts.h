#pragma once
// What each program hands to the shared start-up: the parts in which the two programs differ.
#include "DeviceLink.h"
#include "VideoPageParts.h"
#include "WindowStrategy.h"

class OvInterface;

#include <functional>
#include <memory>

struct ProgramParts {
    // Makes the link the device interface takes its frames and commands from.
    std::function<std::unique_ptr<DeviceLink>()> makeLink;

    // The video page's bar, pop-ups, command table, snapshot tip and live view.
    VideoPageParts videoPage = VideoPageParts::usb();
    // Makes the main window's additions over the program's device interface (none: the USB
    // program's).
    std::function<std::unique_ptr<WindowStrategy>(OvInterface &)> makeWindowStrategy;

    // The USB program's parts.
    static ProgramParts usb();
};
