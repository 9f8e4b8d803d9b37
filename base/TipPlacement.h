// Where a tip or a box of the program stands: inside the work area of the monitor its window is
// on and inside that window, clear of the program's windows that stay on top (the palette, the
// wheel), whose buttons would otherwise take the clicks meant for the tip's.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>

class QWidget;

// The room a tip may take, in global coordinates.
struct TipRoom
{
    QRect area;             // the monitor's work area within the owner's window
    QList<QRect> obstacles; // the program's stay-on-top windows within area
};

// The tip's rectangle in room: the size wanted, narrowed to the widest clear span where it does
// not fit, as near the middle of around as the clear room allows. Overlaps an obstacle only when
// no span of the room is clear of them at the tip's height.
QRect PlaceInRoom(const TipRoom &room, QSize want, const QRect &around);
// The widest clear span the room has for a tip of height h.
int ClearWidth(const TipRoom &room, int height);

// The room of tip, a child or a window of its own: owner (null: the tip's parent's window, or
// for a tip without one the program's main window) and the monitor holding the owner's middle;
// a child's room lies within its parent.
TipRoom RoomOf(const QWidget *tip, const QWidget *owner = nullptr);
// Moves tip into its room, centred on the owner; its size stays (a tip that can narrow asks
// ClearWidth first).
void PlaceTip(QWidget *tip, const QWidget *owner = nullptr);

// What a box covers on the desktop: a window with its frame, told by the window manager once
// it has framed it, until then as large as the owner's frame.
QRect OuterRect(const QWidget *box);
// The box lies inside its room, clear of the floating toolbars and the page bars.
bool StandsClear(const QWidget *box);
// A box that does not stand clear moves the least way it can to where it does; one that does
// stays where it was put.
void KeepClear(QWidget *box);

// The page's own bars (the video page's bottom bar) that boxes keep clear of, as of the
// floating toolbars: boxes over them hide their buttons.
void KeepBoxesClearOf(QWidget *bar);
