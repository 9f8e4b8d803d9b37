/*
 * Turns a tool button's row into calls of the surface's own setters: an open text entry is
 * finished first, then view mode, tool type, mark type and cursor follow. The id overload only
 * looks up the row and passes it on.
 */
#include "AnnotationToolTarget.h"

#include "MarkCursors.h"
#include "ToolTypes.h"

bool AnnotationToolTarget::ApplyAnnotationTool(int buttonId)
{
    const AnnotationTool *tool = AnnotationTool::Find(buttonId);
    return tool && ApplyAnnotationTool(*tool);
}

bool AnnotationToolTarget::ApplyAnnotationTool(const AnnotationTool &row)
{
    const AnnotationTool *tool = &row;
    const AnnotationTool::SurfaceCursor cursor = tool->cursor[ToolSurface()];
    // Tested before the first setter, so a refused button leaves the surface untouched.
    if (cursor.shape == AnnotationTool::Cursor::NotServed)
        return false;
    if (tool->finishText)
        FinishText();
    SetViewMode(tool->viewMode);
    if (tool->toolType != ToolTypes::None)
        SetToolType(tool->toolType);
    // CurrentToolMarkType may itself answer KeepMark, so the test for it comes after this choice.
    const int mark = tool->markType == AnnotationTool::CurrentToolMark ? CurrentToolMarkType() : tool->markType;
    if (mark != AnnotationTool::KeepMark)
        SetMarkType(mark);
    switch (cursor.shape) {
    case AnnotationTool::Cursor::Hand: SetToolCursor(QCursor(Qt::OpenHandCursor)); break;
    case AnnotationTool::Cursor::Cross: SetToolCursor(QCursor(Qt::CrossCursor)); break;
    case AnnotationTool::Cursor::IBeam: SetToolCursor(QCursor(Qt::IBeamCursor)); break;
    case AnnotationTool::Cursor::Pen: SetToolCursor(PenCursor(cursor.hotSpot)); break;
    case AnnotationTool::Cursor::Eraser: SetToolCursor(EraserCursor(EraserDiameter())); break;
    case AnnotationTool::Cursor::Keep:
    case AnnotationTool::Cursor::NotServed: break;
    }
    return true;
}
