#include "StayAbove.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

void StayAboveOnceMapped(QWidget *window)
{
    if (!window || !(window->windowFlags() & Qt::WindowStaysOnTopHint))
        return;
    // Posted: the show that called maps the window first, and the window manager reads the
    // request after it has taken the window in.
    QTimer::singleShot(0, window, [w = QPointer<QWidget>(window)] {
        QWindow *handle = w && w->isVisible() ? w->windowHandle() : nullptr;
        if (!handle)
            return;
        const Qt::WindowFlags flags = handle->flags();
        // Changing the flags of a mapped window sends the state request; an unchanged set sends none.
        handle->setFlags(flags & ~Qt::WindowStaysOnTopHint);
        handle->setFlags(flags);
    });
}
