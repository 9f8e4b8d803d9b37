/*
 * Queues jobs and runs them in order of arrival on detached threads, which end after kIdleEnd
 * without work.
 */
#include "PictureThreads.h"

#include <new>
#include <thread>

#include <pthread.h>

PictureThreads &PictureThreads::instance()
{
    // Placement new into static storage registers no destructor to run at exit.
    alignas(PictureThreads) static unsigned char storage[sizeof(PictureThreads)];
    static PictureThreads *const threads = new (storage) PictureThreads;
    return *threads;
}

void PictureThreads::run(std::function<void()> job)
{
    std::lock_guard lock(m_mutex);
    // With one idle thread and one job still queued, a second job makes 2 > 1, so a thread starts.
    m_jobs.push_back(std::move(job));
    // Each idle thread takes one job; more jobs than idle threads need a thread more.
    if (int(m_jobs.size()) > m_idle)
        std::thread(&PictureThreads::work, this).detach();
    else
        m_wake.notify_one();
}

void PictureThreads::work()
{
    pthread_setname_np(pthread_self(), "picture load");
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_jobs.empty()) {
            ++m_idle;
            const bool woken = m_wake.wait_for(lock, kIdleEnd, [this] { return !m_jobs.empty(); });
            --m_idle;
            if (!woken)
                return;
        }
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        job();
        // Frees what the job captured before locking again, so destructors there run without the
        // mutex.
        job = nullptr;
        lock.lock();
    }
}
