#pragma once
// What each program hands to the shared start-up: the parts in which the two programs differ.
#include "DeviceLink.h"

#include <functional>
#include <memory>

struct ProgramParts {
    // Makes the link the device interface takes its frames and commands from.
    std::function<std::unique_ptr<DeviceLink>()> makeLink;

    // The USB program's parts.
    static ProgramParts usb();
};
