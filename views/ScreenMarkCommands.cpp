/*
 * Maps toolbar command ids to actions through two constant tables, one of which Current picks from
 * the build traits. Find only names the action and carries nothing out. The tables have static
 * storage, so a returned struct, its copies and the row pointers stay valid.
 */
#include "ScreenMarkCommands.h"

#include "BuildTraits.h"
#include "CommandIds.h"

namespace {
using A = ScreenMarkCommands::Action;
using namespace CommandIds;

// Unlike kWifi, the pens and text use the plain tool row here, and delete also has the layers
// decided again.
constexpr ScreenMarkCommands::Row kUsb[] = {
    {MarkPen1, A::Tool}, {MarkPen2, A::Tool}, {MarkPen3, A::Tool}, {MarkLaserLine, A::Tool},
    {MarkEraser, A::Tool}, {MarkShape, A::Tool}, {MarkText, A::Tool},
    {ShapeEllipse, A::Tool}, {ShapeRectangle, A::Tool}, {ShapeTriangle, A::Tool}, {ShapeStar, A::Tool},
    {ShapeHighlight, A::Tool},
    {MarkDelete, A::ClearAndUpdateLayers}, {MarkUndo, A::Undo}, {MarkRedo, A::Redo},
    {ZoomViewer, A::ZoomViewer}, {DesktopScan, A::DesktopScan},
};

// No zoom viewer and no desktop capture from the toolbar.
constexpr ScreenMarkCommands::Row kWifi[] = {
    {MarkPen1, A::ToolCross}, {MarkPen2, A::ToolCross}, {MarkPen3, A::ToolCross}, {MarkLaserLine, A::Tool},
    {MarkEraser, A::Tool}, {MarkShape, A::Tool}, {MarkText, A::ToolFinishingText},
    {ShapeEllipse, A::Tool}, {ShapeRectangle, A::Tool}, {ShapeTriangle, A::Tool}, {ShapeStar, A::Tool},
    {ShapeHighlight, A::Tool},
    {MarkDelete, A::Clear}, {MarkUndo, A::Undo}, {MarkRedo, A::Redo},
};
} // namespace

const ScreenMarkCommands::Row *ScreenMarkCommands::Find(int id) const
{
    // The first match wins, so a second row with the same id would never be reached.
    for (const Row &row : rows)
        if (row.id == id)
            return &row;
    return nullptr;
}

ScreenMarkCommands ScreenMarkCommands::Usb()
{
    return ScreenMarkCommands{kUsb};
}

ScreenMarkCommands ScreenMarkCommands::Wifi()
{
    return ScreenMarkCommands{kWifi};
}

ScreenMarkCommands ScreenMarkCommands::Current()
{
    return BuildTraits::current().screenMarkWifiTable ? Wifi() : Usb();
}
