#pragma once

#include "VideoPageParts.h"
#include "WifiDnToolbar.h"

// The Wi-Fi program's video page: the Wi-Fi bar with its resolution stepper, the colour
// pop-up as its only pop-up, its command table, a tip that stays, and a live view that
// refits on every new frame width.
class WifiVideoPage
{
public:
    // camera: what the bar reads of the camera; the page's device seam when empty.
    static VideoPageParts Parts(WifiDnToolbar::Camera camera = {});
    static VideoCommandTable Commands();
};
