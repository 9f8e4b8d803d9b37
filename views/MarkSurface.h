// What differs between the surfaces that carry annotation layers. Each surface is one
// value of this record; a new surface adds values, not a copy of the layer.
#pragma once

#include <QColor>

struct MarkSurface
{
    // A press holds the camera's frames back; resumeDelayMs after the release they flow again.
    bool pausesFrames = true;
    int resumeDelayMs = 2000;
    // The layer is masked to the image and follows the view's pan, zoom and turn.
    bool followsView = true;
    // The text box is placed in screen coordinates: the main window's (and pane's) offset is added.
    bool textBoxOffset = true;
    // The eraser takes every pointer position unfiltered and repaints whole, like a shape.
    bool eraserAsShape = false;
    // Every release rebuilds the cached picture from all visible marks.
    bool rebuildOnRelease = false;
    // Antialiasing instead of smooth pixmap transformation.
    bool antialias = false;
    // The eraser's width follows the live view's zoom (otherwise it is drawn at 100 %).
    bool eraserFollowsZoom = true;
    // The input layer's almost invisible veil.
    QColor inputVeil = QColor(255, 255, 255, 10);
    // The input layer asks for touch events.
    bool inputTouch = true;

    static MarkSurface LiveView() { return MarkSurface(); }
    static MarkSurface Screen()
    {
        MarkSurface s;
        s.pausesFrames = false;
        s.followsView = false;
        s.textBoxOffset = false;
        s.eraserAsShape = true;
        s.rebuildOnRelease = true;
        s.antialias = true;
        // Over the desktop the stroke must match the eraser cursor.
        s.eraserFollowsZoom = false;
        s.inputTouch = false;
        return s;
    }
};
