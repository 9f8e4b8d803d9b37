/*
 * Lets handlers written for the mouse serve a touch by its first point. Filter looks at a widget's
 * events and keeps the caller's touching flag, which is up from touch begin to touch end. What it
 * emits, a type and a point, is what Replay takes to build the mouse event. Neither function keeps
 * state: the flag and the last point belong to the caller.
 */
#include "MarkTouch.h"

#include "ov.h"

#include <QMouseEvent>
#include <QPointingDevice>
#include <QTouchEvent>
#include <QWidget>

bool MarkTouch::Filter(QEvent *e, bool &touching, const Emit &emitTouch, bool log)
{
    switch (e->type()) {
    case QEvent::MouseMove:
        return touching;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        // Buttons other than the left pass even during a touch.
        return touching && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        if (e->type() == QEvent::TouchBegin) {
            touching = true;
            if (log)
                ovWriteInfo(3, "%s", "touch start...");
        } else if (e->type() == QEvent::TouchEnd) {
            touching = false;
            if (log)
                ovWriteInfo(3, "%s", "touch stop...");
        }
        auto *t = static_cast<QTouchEvent *>(e);
        int x = 65535, y = 65535;
        if (!t->points().isEmpty()) {
            // Cut to whole pixels: a touch at (10.7, 20.2) goes out as (10, 20), so movement
            // within a pixel is no change to Replay.
            x = int(t->points().first().position().x());
            y = int(t->points().first().position().y());
        }
        emitTouch(e->type(), x, y);
        // Taken here: an ignored touch begin would get no updates, only mouse events.
        e->accept();
        return true;
    }
    default:
        return false;
    }
}

void MarkTouch::Replay(QWidget *w, QEvent::Type type, int x, int y, QPoint &lastTouch,
                       const Handler &press, const Handler &move, const Handler &release)
{
    const QPointF local(x, y);
    const QPointF global = w->mapToGlobal(local);
    const QPointingDevice *device = QPointingDevice::primaryPointingDevice();
    if (type == QEvent::TouchBegin) {
        // The handlers are called directly, not through the event system, so event filters never
        // see these events.
        QMouseEvent e(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier, device);
        press(&e);
    } else if (type == QEvent::TouchUpdate) {
        if (QPoint(x, y) != lastTouch) {
            // The move carries no held button, so a move handler has to remember the press rather
            // than test buttons().
            QMouseEvent e(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier,
                          device);
            move(&e);
            lastTouch = QPoint(x, y);
        }
    } else if (type == QEvent::TouchEnd) {
        QMouseEvent e(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier, device);
        release(&e);
    }
}
