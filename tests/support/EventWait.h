#pragma once
// Runs the GUI thread's events until `done` holds or the bound passes. The bound only costs
// time on a failure; it is generous because a camera restart on a busy two-core machine
// took several seconds.
#include <QApplication>
#include <QElapsedTimer>

#include <functional>

inline bool waitFor(const std::function<bool()> &done, int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}
