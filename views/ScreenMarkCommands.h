#pragma once

#include <span>

// How the screen annotation window serves the annotation toolbar's ids outside the video
// and comparison pages: one table per program. Tool rows apply the shared tool row
// (AnnotationTool) with the tweaks named here.
struct ScreenMarkCommands
{
    enum class Action {
        Tool,              // the shared tool row as it stands
        ToolCross,         // the shared tool row with the cross cursor
        ToolFinishingText, // the shared tool row, closing an open text first
        Clear,
        ClearAndUpdateLayers, // the main window then decides again which layers show
        Undo,
        Redo,
        ZoomViewer,
        DesktopScan,
    };
    struct Row
    {
        int id;
        Action action;
    };

    std::span<const Row> rows;

    // The row of an id; null for an id the table does not serve.
    const Row *Find(int id) const;

    static ScreenMarkCommands Usb();
    static ScreenMarkCommands Wifi();
    // The running program's table (BuildTraits).
    static ScreenMarkCommands Current();
};
