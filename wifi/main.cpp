#include "BuildTraits.h"
#include "LumaroMain.h"
#include "WifiDeviceLink.h"

int main(int argc, char **argv)
{
    return LumaroMain(argc, argv, BuildTraits::wifi(), ProgramParts{[] { return std::make_unique<WifiDeviceLink>(); }});
}
