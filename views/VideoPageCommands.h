#pragma once

#include "VideoCommandTable.h"

// The command tables of the video page: the rows both programs share and the USB program's
// whole table.
class VideoPageCommands
{
public:
    // Annotation tools, marks, zoom, fit, 1:1, colour pop-up, selection, snapshot, auto crop.
    static VideoCommandTable Shared();
    static VideoCommandTable Usb();
    // The tool buttons of the annotation toolbar the page serves.
    static constexpr int kToolIds[] = {121, 122, 123, 124, 125, 126, 127, 128, 201, 202, 203, 204, 205};
};
