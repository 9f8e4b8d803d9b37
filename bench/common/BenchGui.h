#pragma once
// What the benches of windows measure with: the event loop run until a condition holds, and the
// longest gap between the ticks of a 5 ms timer on the GUI thread (how long the window did not
// answer).

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <limits>

namespace benchgui {

// Runs the event loop until done holds; false after limitMs.
inline bool RunUntil(const std::function<bool()> &done, qint64 limitMs)
{
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        if (limit.elapsed() > limitMs)
            return false;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// Runs the events until done() holds or limitMs pass, sleeping in the event loop between events
// as the program's GUI thread does (RunUntil spins): for waits on results that other threads post.
inline bool SleepUntil(const std::function<bool()> &done, qint64 limitMs)
{
    QElapsedTimer limit;
    limit.start();
    QTimer wake; // the limit ends the wait even when nothing is posted
    wake.setSingleShot(true);
    wake.start(int(std::min<qint64>(limitMs, std::numeric_limits<int>::max())));
    while (!done()) {
        if (limit.elapsed() > limitMs)
            return false;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

class StallProbe
{
public:
    StallProbe()
    {
        m_probe.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_probe, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (m_lastTick >= 0)
                m_longestGap = std::max(m_longestGap, now - m_lastTick);
            m_lastTick = now;
        });
    }
    void Start()
    {
        m_lastTick = -1;
        m_longestGap = 0;
        m_clock.start();
        m_probe.start(5);
    }
    void Stop() { m_probe.stop(); }
    double LongestGapMs() const { return m_longestGap / 1e6; }

private:
    QTimer m_probe;
    QElapsedTimer m_clock;
    qint64 m_lastTick = -1;
    qint64 m_longestGap = 0;
};

} // namespace benchgui
