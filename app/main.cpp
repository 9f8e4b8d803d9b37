#include "BuildTraits.h"
#include "LumaroMain.h"
#include "UsbDeviceLink.h"

int main(int argc, char **argv)
{
    return LumaroMain(argc, argv, BuildTraits::usb(), ProgramParts{[] { return std::make_unique<UsbDeviceLink>(); }});
}
