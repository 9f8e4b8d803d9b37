#include "BuildTraits.h"
#include "KeychainBackend.h"
#include "LumaroMain.h"
#include "WifiDeviceLink.h"
#include "WifiVideoPage.h"
#include "WifiWindowStrategy.h"

int main(int argc, char **argv)
{
    ProgramParts parts;
    parts.makeLink = [] { return std::make_unique<WifiDeviceLink>(); };
    // The Wi-Fi panel, its password store and the wheel's short menu.
    parts.makeWindowStrategy = [](OvInterface &ov) {
        return std::make_unique<WifiWindowStrategy>(ov, std::make_unique<KeychainBackend>());
    };
    // The video page's bar with the resolution stepper, its command table and its tip.
    parts.videoPage = WifiVideoPage::Parts();
    return LumaroMain(argc, argv, BuildTraits::wifi(), parts);
}
