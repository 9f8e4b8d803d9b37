/*
 * Runs jobs on one worker thread fed through a single slot: ask() fills or overwrites the slot,
 * and work() empties it and runs the job unlocked. Results travel back as queued calls to the
 * receiver. The state sits in a Shared block held by both the owner and the thread, so a thread
 * left behind still has valid memory.
 */
#include "LatestJobThread.h"

#include <QMetaObject>

#include <cassert>
#include <cstdio>

struct LatestJobThread::Shared
{
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable ended;
    Job job;
    // Without a stop state until the first job begins; request_stop() before that does nothing.
    std::stop_source running{std::nostopstate};
    // Cleared first thing as the owner goes: nothing is posted to it after.
    QObject *receiver = nullptr;
    bool stopping = false;
    bool threadEnded = false;
};

LatestJobThread::Turn::Turn(Shared &shared, std::unique_lock<std::mutex> &lock, std::stop_token stop)
    : m_shared(shared), m_lock(lock), m_stop(std::move(stop))
{
}

bool LatestJobThread::Turn::post(std::function<void()> call)
{
    assert(m_lock.owns_lock());
    // The destructor clears the receiver under the same mutex, so it cannot go between this check
    // and the queued call.
    if (!m_shared.receiver)
        return false;
    QMetaObject::invokeMethod(m_shared.receiver, std::move(call), Qt::QueuedConnection);
    return true;
}

LatestJobThread::LatestJobThread(QObject *receiver, const char *what)
    : m_shared(std::make_shared<Shared>())
    , m_what(what)
{
    m_shared->receiver = receiver;
    m_thread = std::thread(&LatestJobThread::work, m_shared);
}

LatestJobThread::~LatestJobThread()
{
    bool ended = false;
    // Declared outside the locked block, so a job that never began is destroyed after the mutex is
    // released.
    Job dropped;
    {
        std::unique_lock lock(m_shared->mutex);
        m_shared->receiver = nullptr;
        m_shared->stopping = true;
        dropped.swap(m_shared->job);
        m_shared->running.request_stop();
        m_shared->wake.notify_all();
        // Waiting releases the mutex, which the worker needs to see stopping and to set
        // threadEnded.
        ended = m_shared->ended.wait_for(lock, kEndWait, [this] { return m_shared->threadEnded; });
    }
    if (ended) {
        m_thread.join();
    } else {
        // Still in the file system; the thread keeps the shared state and ends on its own.
        m_thread.detach();
        std::fprintf(stderr, "%s did not end in time; leaving its thread\n", m_what);
    }
}

std::mutex &LatestJobThread::mutex() const
{
    return m_shared->mutex;
}

void LatestJobThread::ask(Job job, const std::unique_lock<std::mutex> &lock)
{
    assert(lock.mutex() == &m_shared->mutex && lock.owns_lock());
    (void)lock;
    // With A running, asking B and then C overwrites B, which never runs; A is told to stop and C
    // follows it.
    m_shared->job = std::move(job);
    m_shared->running.request_stop();
    m_shared->wake.notify_one();
}

void LatestJobThread::cancel(const std::unique_lock<std::mutex> &lock)
{
    assert(lock.mutex() == &m_shared->mutex && lock.owns_lock());
    (void)lock;
    m_shared->job = nullptr;
    m_shared->running.request_stop();
}

void LatestJobThread::work(const std::shared_ptr<Shared> &shared)
{
    std::unique_lock lock(shared->mutex);
    for (;;) {
        // The condition is tested before sleeping, so a job asked for before the thread got here
        // is not missed.
        shared->wake.wait(lock, [&] { return shared->stopping || shared->job; });
        if (shared->stopping)
            break;
        Job job = std::exchange(shared->job, nullptr);
        // A stop request cannot be withdrawn, so each job needs a new source; it is set under the
        // mutex, so a later ask() or cancel() reaches this job.
        shared->running = std::stop_source();
        Turn turn(*shared, lock, shared->running.get_token());
        lock.unlock();
        // The job may return with the lock held or free; both are handled below.
        job(turn);
        // What the job holds is let go without the lock.
        if (lock.owns_lock())
            lock.unlock();
        job = nullptr;
        lock.lock();
    }
    shared->threadEnded = true;
    shared->ended.notify_all();
}
