#pragma once
// Runs the GUI thread's events until `done` holds or the bound (scaled, TestTime.h) passes. The
// bound only costs time on a failure; it is generous because a camera restart on a busy
// two-core machine took several seconds.
#include "TestTime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

inline bool waitFor(const std::function<bool()> &done, int ms = 30000)
{
    const qint64 bound = ScaledMs(ms);
    QElapsedTimer t;
    t.start();
    // The loop sleeps until an event comes; the tick wakes it to look again at what other threads
    // change without posting one. Spinning on the events would take a core from the code under test.
    QTimer tick;
    tick.start(2);
    while (!done()) {
        if (t.elapsed() > bound)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
