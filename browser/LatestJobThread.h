#pragma once

#include <QObject>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

// A thread of its own for a slow reading of the file system (a folder, a folder tree), so the
// window never waits for it. It runs one job at a time, the newest asked for: asking another, or
// cancelling, asks the one under way to stop. Going, it asks the job to stop and waits for the
// thread, bounded; a thread stuck in the file system is left to end on its own, keeping what its
// job shares.
// Threads: one mutex guards the job asked for, the running job's stop, the receiver and whatever
// the owner keeps beside them for its jobs; a job runs without it and takes it through its turn.
class LatestJobThread
{
public:
    struct Shared;

    // What a job is handed: its stop, and the mutex's lock (free as the job begins).
    class Turn
    {
    public:
        Turn(Shared &shared, std::unique_lock<std::mutex> &lock, std::stop_token stop);
        const std::stop_token &stop() const { return m_stop; }
        std::unique_lock<std::mutex> &lock() { return m_lock; }
        // With the lock held: call runs on the receiver's thread; false when the receiver has gone.
        bool post(std::function<void()> call);

    private:
        Shared &m_shared;
        std::unique_lock<std::mutex> &m_lock;
        std::stop_token m_stop;
    };
    using Job = std::function<void(Turn &turn)>;

    // Posts go to receiver until this goes. what names the thread in the message of one left.
    LatestJobThread(QObject *receiver, const char *what);
    ~LatestJobThread();
    LatestJobThread(const LatestJobThread &) = delete;
    LatestJobThread &operator=(const LatestJobThread &) = delete;

    std::mutex &mutex() const;
    // With the mutex held (lock): job replaces one not begun yet, the running one is asked to stop.
    void ask(Job job, const std::unique_lock<std::mutex> &lock);
    // With the mutex held: no job waits, the running one is asked to stop.
    void cancel(const std::unique_lock<std::mutex> &lock);

    static constexpr std::chrono::milliseconds kEndWait{300};

private:
    static void work(const std::shared_ptr<Shared> &shared);

    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
    const char *m_what;
};
