#pragma once
// Releases a private ov image copy on scope exit.
#include "ov.h"

struct ImageHold {
    CamImage h = 0;
    ImageHold() = default;
    ImageHold(const ImageHold &) = delete;
    ImageHold &operator=(const ImageHold &) = delete;
    ~ImageHold()
    {
        if (h)
            ovReleaseImage(h);
    }
};
