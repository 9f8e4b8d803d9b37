#pragma once

#include "ViewMode.h"

#include <QPoint>

#include <array>

// One tool button of the annotation toolbar and what it sets on the surface it serves:
// the main window's tool type, the drawing layer's mark type, the view's mode and the
// cursor. The video page, the comparison panes and the screen layers all read these rows;
// where the surfaces differ the row has a column for each.
struct AnnotationTool
{
    enum Surface { VideoPage, Pane, Screen, SurfaceCount };
    enum class Cursor {
        NotServed, // the surface leaves the button to others
        Keep,      // the cursor stays as it is
        Hand,
        Cross,
        IBeam,
        Pen,       // the pen picture, shifted by hotSpot
        Eraser,    // the eraser disc at the eraser's width
    };
    struct SurfaceCursor
    {
        Cursor shape;
        QPoint hotSpot;
    };

    // markType values besides the mark types themselves.
    static constexpr int CurrentToolMark = -1; // the mark type of the current tool
    static constexpr int KeepMark = -2;        // the layer's mark type stays

    int buttonId;
    int toolType; // ToolTypes::None: the current tool stays
    int markType;
    bool finishText; // an open text entry is closed first
    ViewMode viewMode;
    std::array<SurfaceCursor, SurfaceCount> cursor;

    // The row of a tool button; null for any other id.
    static const AnnotationTool *Find(int buttonId);
    // The mark type a shape button (201-205) draws; 0 for any other id.
    static int ShapeMarkType(int shapeButtonId);
    // The mark type a tool draws: a line-style tool by its style code (0 the plain pen), the
    // shape tool by the shape button chosen; 0 for a tool that draws no mark.
    static int ToolMarkType(int toolType, int styleCode, int shapeButtonId);
};
