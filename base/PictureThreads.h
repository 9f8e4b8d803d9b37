#pragma once
// The threads the views' picture decodes run on: made as work comes, each kept for kIdleEnd once
// it has nothing to do, so a view's next picture finds a thread whose memory is already mapped,
// then ended. Never destroyed: a thread may still be decoding when the program ends, and it waits
// on this object between jobs.
// Threads: one mutex guards the queue and the count of idle threads; a job runs without it.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class PictureThreads
{
public:
    static constexpr std::chrono::seconds kIdleEnd{10};

    static PictureThreads &instance();

    // Runs job on an idle thread, or on a new one when none is idle.
    void run(std::function<void()> job);

    PictureThreads(const PictureThreads &) = delete;
    PictureThreads &operator=(const PictureThreads &) = delete;

private:
    PictureThreads() = default;
    ~PictureThreads() = default;
    void work();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    int m_idle = 0;
};
