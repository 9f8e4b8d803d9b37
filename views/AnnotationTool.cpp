#include "AnnotationTool.h"

#include "CommandIds.h"
#include "QMarkItem.h"
#include "ToolTypes.h"
#include "ViewMode.h"

namespace {
using C = AnnotationTool::Cursor;
using S = AnnotationTool::SurfaceCursor;
constexpr S kHand{C::Hand, {}};
constexpr S kCross{C::Cross, {}};
constexpr S kIBeam{C::IBeam, {}};
constexpr S kEraser{C::Eraser, {}};
// The pen picture sits a little differently over the page and over the screen; the
// panes show a cross.
constexpr std::array<S, AnnotationTool::SurfaceCount> kPenCursors{{{C::Pen, {-2, 2}}, kCross, {C::Pen, {-5, 3}}}};
// A shape chosen in the pop-up keeps the pane's cursor (the shape button set it).
constexpr std::array<S, AnnotationTool::SurfaceCount> kShapeCursors{{kCross, {C::Keep, {}}, kCross}};
constexpr std::array<S, AnnotationTool::SurfaceCount> all(S s) { return {{s, s, s}}; }

using namespace CommandIds;
constexpr int kCurrent = AnnotationTool::CurrentToolMark;
constexpr int kKeep = AnnotationTool::KeepMark;
constexpr AnnotationTool kRows[] = {
    // The screen layers hide their input layer for select (the main window does it).
    {MarkSelect, ToolTypes::None, kKeep, true, ViewMode::Move, {{kHand, kHand, {C::NotServed, {}}}}},
    {MarkPen1, ToolTypes::None, kCurrent, true, ViewMode::Draw, kPenCursors},
    {MarkPen2, ToolTypes::None, kCurrent, true, ViewMode::Draw, kPenCursors},
    {MarkPen3, ToolTypes::None, kCurrent, true, ViewMode::Draw, kPenCursors},
    {MarkLaserLine, ToolTypes::Laser, QMarkItem::Stroke, true, ViewMode::Draw, all(kCross)},
    {MarkEraser, ToolTypes::Eraser, QMarkItem::Eraser, true, ViewMode::Draw, all(kEraser)},
    {MarkShape, ToolTypes::Shape, kKeep, true, ViewMode::Draw, all(kCross)},
    // A text entry in progress stays open while the text tool is chosen again.
    {MarkText, ToolTypes::Text, QMarkItem::Text, false, ViewMode::Draw, all(kIBeam)},
    {ShapeEllipse, ToolTypes::None, QMarkItem::Ellipse, true, ViewMode::Draw, kShapeCursors},
    {ShapeRectangle, ToolTypes::None, QMarkItem::Rectangle, true, ViewMode::Draw, kShapeCursors},
    {ShapeTriangle, ToolTypes::None, QMarkItem::Triangle, true, ViewMode::Draw, kShapeCursors},
    {ShapeStar, ToolTypes::None, QMarkItem::Star, true, ViewMode::Draw, kShapeCursors},
    {ShapeHighlight, ToolTypes::None, QMarkItem::Highlight, true, ViewMode::Draw, kShapeCursors},
};
}

const AnnotationTool *AnnotationTool::Find(int buttonId)
{
    for (const AnnotationTool &row : kRows)
        if (row.buttonId == buttonId)
            return &row;
    return nullptr;
}

int AnnotationTool::ShapeMarkType(int shapeButtonId)
{
    if (shapeButtonId < ShapeEllipse || shapeButtonId > ShapeHighlight)
        return 0;
    return Find(shapeButtonId)->markType;
}

int AnnotationTool::ToolMarkType(int toolType, int styleCode, int shapeButtonId)
{
    if (ToolTypes::HasLineStyle(toolType)) {
        // The line-style codes of the style pop-up.
        switch (styleCode) {
        case 1: return QMarkItem::Stroke;
        case 2: return QMarkItem::Line;
        case 3: return QMarkItem::Line;
        case 4: return QMarkItem::Arrow;
        case 5: return QMarkItem::WaveLine;
        default: return 0;
        }
    }
    if (toolType == ToolTypes::Shape)
        return ShapeMarkType(shapeButtonId);
    if (toolType == ToolTypes::Eraser)
        return QMarkItem::Eraser;
    if (toolType == ToolTypes::Text)
        return QMarkItem::Text;
    return 0;
}
