#pragma once
// The annotation cursors shared by the video page, the comparison panes, the screen
// annotation and the pen store.
#include <QCursor>
#include <QPixmap>
#include <QPoint>

// The eraser's light grey disc of the given diameter with its picture: a square of side
// diameter when the disc is larger than the picture, else 2 × picture − diameter.
QPixmap EraserCursorPixmap(int diameter);
// The same with its hot spot in the centre.
QCursor EraserCursor(int diameter);
// The half-transparent pen picture (w × h) drawn at (w + shift.x, shift.y) into a
// transparent 2w × 2h pixmap, hot spot in the centre; a cross when the picture is missing.
QCursor PenCursor(QPoint shift);
