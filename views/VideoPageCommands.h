#pragma once

#include "CommandIds.h"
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
    static constexpr int kToolIds[] = {
        CommandIds::MarkSelect,     CommandIds::MarkPen1,       CommandIds::MarkPen2,      CommandIds::MarkPen3,
        CommandIds::MarkLaserLine,  CommandIds::MarkEraser,     CommandIds::MarkShape,     CommandIds::MarkText,
        CommandIds::ShapeEllipse,   CommandIds::ShapeRectangle, CommandIds::ShapeTriangle, CommandIds::ShapeStar,
        CommandIds::ShapeHighlight,
    };
};
