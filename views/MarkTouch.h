// Touch handling the input layers share: the platform's mouse events for a touch are
// dropped, and the touch is replayed as synthetic mouse events.
#pragma once

#include <QEvent>
#include <QPoint>

#include <functional>

class QMouseEvent;
class QWidget;

class MarkTouch
{
public:
    using Emit = std::function<void(QEvent::Type, int, int)>;
    using Handler = std::function<void(QMouseEvent *)>;

    // True when e is consumed: a mouse event to drop while touching, or a touch event,
    // which is accepted after it emits touch begin/update/end with the first
    // point (65535, 65535 without one). log writes the touch start and stop lines.
    static bool Filter(QEvent *e, bool &touching, const Emit &emitTouch, bool log = false);
    // Turns a touch into a press, a move (only when the point changed) or a release.
    static void Replay(QWidget *w, QEvent::Type type, int x, int y, QPoint &lastTouch,
                       const Handler &press, const Handler &move, const Handler &release);
};
