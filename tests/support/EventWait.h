#pragma once
// Runs the GUI thread's events until `done` holds or the bound (scaled, TestTime.h) passes. The
// bound only costs time on a failure; it is generous because a camera restart on a busy
// two-core machine took several seconds.
#include "TestTime.h"

#include <QApplication>
#include <QElapsedTimer>

#include <functional>

inline bool waitFor(const std::function<bool()> &done, int ms = 30000)
{
    const qint64 bound = ScaledMs(ms);
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > bound)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}
