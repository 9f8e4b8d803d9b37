#include "BuildTraits.h"
#include "LumaroMain.h"
#include "WifiDeviceLink.h"
#include "WifiVideoPage.h"

int main(int argc, char **argv)
{
    ProgramParts parts{[] { return std::make_unique<WifiDeviceLink>(); }};
    // The video page's bar with the resolution stepper, its command table and its tip.
    parts.videoPage = WifiVideoPage::Parts();
    return LumaroMain(argc, argv, BuildTraits::wifi(), parts);
}
