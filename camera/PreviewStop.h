#pragma once
// The delayed capture's wait, ended early when a preview stops or the interface shuts down.
// Threads: Stop on the GUI thread; WaitUnlessStopped on the library thread of the delayed
// capture. m_mutex guards the counts of stops and waits and the shut-down flag; nothing is taken under it.
#include <chrono>
#include <condition_variable>
#include <mutex>

class PreviewStop
{
public:
    // A preview stops: the wait running now ends. finally: the interface shuts down, and
    // every wait from now on ends at once.
    void Stop(bool finally = false);
    // Waits at most bound; true when a stop came first.
    bool WaitUnlessStopped(std::chrono::milliseconds bound);
    // Whether a wait runs now: a stop from now on ends it.
    bool IsWaiting();

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    unsigned m_stops = 0;
    int m_waiting = 0;
    bool m_final = false;
};
