#pragma once
// What a program's wheel puts into its menu and how the wheel behaves where the programs
// differ. The wheel builds its menu from the list the program hands it.
#include <vector>

struct NavigationMenuSpec
{
    // Menu entries in order: action numbers of QNavigationWidget, or one of these.
    enum Entry { Separator = -1, LanguageMenu = -2, AssistPreviewWhenPresent = -3 };

    std::vector<int> entries;
    // Start position: (area width - 157 * s - startRightExtra, area height - startBottom * s).
    int startRightExtra = 100;
    int startBottom = 217;
    // After a page click the annotation tool goes back to select (and rectangle select ends).
    bool pageClicksResetTools = true;
    // The menu runs modally at the cursor (UiServices::execMenu) rather than shown beside it.
    bool modalMenuAtCursor = false;
    // The camera entries' states (exposure, focus, output type) follow the camera.
    bool cameraMenuState = true;
    // The hide-toolbar caption is written to the camera library's log when the menu is made.
    bool logHideToolBarCaption = false;

    static NavigationMenuSpec usb();
};
