#include "ProgramParts.h"

#include "UsbDeviceLink.h"

ProgramParts ProgramParts::usb()
{
    return ProgramParts{[] { return std::make_unique<UsbDeviceLink>(); }, nullptr};
}
