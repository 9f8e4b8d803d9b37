#include "ProgramParts.h"

#include "UsbDeviceLink.h"
#include "UsbWindowStrategy.h"

ProgramParts ProgramParts::usb()
{
    // Named members: positional braces would hand a later value to whatever member now stands there.
    ProgramParts parts;
    parts.makeLink = [] { return std::make_unique<UsbDeviceLink>(); };
    parts.makeWindowStrategy = [](OvInterface &ov) { return std::make_unique<UsbWindowStrategy>(ov); };
    return parts;
}
