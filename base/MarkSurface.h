// What differs between the surfaces that carry annotation layers. Each surface is one
// value of this record; a new surface adds values, not a copy of the layer. Each program
// picks its values through BuildTraits (liveMarks, screenMarks).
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
    // The text box is placed at the press point mapped to the screen, and its text lands
    // back at that point (instead of the offsets above).
    bool textBoxGlobal = false;
    // A press inside the open text box (its place on the screen) is left to the box.
    bool pressOnTextBoxIgnored = false;
    // Finishing the text takes a hidden box's text too and raises no toolbar.
    bool finishTextQuietly = false;
    // The eraser takes every pointer position unfiltered and repaints whole, like a shape.
    bool eraserAsShape = false;
    // Every release rebuilds the cached picture from all visible marks.
    bool rebuildOnRelease = false;
    // Pen and eraser drags paint their dirty rectangle at once instead of scheduling it.
    bool dragRepaintsAtOnce = false;
    // While a press lasts the layer repaints at this interval (0: not at all).
    int pressRepaintMs = 0;
    // Antialiasing instead of smooth pixmap transformation.
    bool antialias = false;
    // Shapes span the first and the last stroke point as they stand (not normalised, not
    // pulled in by the pen), so a triangle dragged upwards points down.
    bool shapesFromPoints = false;
    // Rectangles are stroked as a rectangle (else as the polygon through their corners).
    bool rectAsDrawRect = false;
    // Following the view maps a rectangle corner by corner (else to its bounding box,
    // which grows with every turn).
    bool mapsRectCorners = false;
    // The eraser's width follows the live view's zoom (otherwise it is drawn at 100 %).
    bool eraserFollowsZoom = true;
    // The input layer's almost invisible veil.
    QColor inputVeil = QColor(255, 255, 255, 10);
    // The input layer asks for touch events.
    bool inputTouch = true;
    // The input layer stays above other windows.
    bool inputOnTop = false;
    // A press on the input layer finishes the text on the right button and raises the
    // toolbars.
    bool pressFinishesAndRaises = true;
    // Every input the input layer takes (moves, presses, double clicks, releases, wheel, touch)
    // raises the toolbars (never activating them): a window manager lifts a clicked layer that
    // stays on top above them.
    bool pointerRaises = false;
    // The second press of a double click is a press of its own.
    bool doubleClickPresses = true;

    static MarkSurface LiveView() { return MarkSurface(); }
    static MarkSurface Screen()
    {
        MarkSurface s;
        s.pausesFrames = false;
        s.followsView = false;
        s.textBoxOffset = false;
        s.pressOnTextBoxIgnored = true;
        s.eraserAsShape = true;
        s.rebuildOnRelease = true;
        s.antialias = true;
        // Over the desktop the stroke must match the eraser cursor.
        s.eraserFollowsZoom = false;
        s.inputTouch = false;
        return s;
    }
    // The Wi-Fi program's live view: the picture keeps moving under the pen.
    static MarkSurface WifiLiveView()
    {
        MarkSurface s;
        s.pausesFrames = false;
        s.textBoxOffset = false;
        s.textBoxGlobal = true;
        s.dragRepaintsAtOnce = true;
        s.antialias = true;
        s.shapesFromPoints = true;
        s.mapsRectCorners = true;
        return s;
    }
    // The Wi-Fi program's screen: touch, a repaint during the press, quiet text finishing.
    static MarkSurface WifiScreen()
    {
        MarkSurface s = Screen();
        s.pressOnTextBoxIgnored = false;
        s.finishTextQuietly = true;
        s.rebuildOnRelease = false;
        s.pressRepaintMs = 80;
        s.rectAsDrawRect = true;
        s.inputTouch = true;
        s.inputOnTop = true;
        s.pressFinishesAndRaises = false;
        s.pointerRaises = true;
        s.doubleClickPresses = false;
        return s;
    }
};
