#pragma once

#include <sys/types.h>
#include <time.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

class ZelcorDecodeJob;

// The view's decode threads: a fixed set, made as work first needs them and kept until the pool
// ends, so what a decode frees stays with threads that decode again (a fresh thread per job would
// take a fresh allocator arena each time, and each arena keeps what was freed in it). Queued jobs
// can be dropped at any time.
// At most `serving` jobs run as usual at once. A picture whose header says it is heavy
// (ZelcorDecodeJob::isHeavy) waits in a lane of its own, of which at most kHeavyLanes run at
// once, and is taken only when no ordinary picture waits. A file whose decode runs long costs its
// own thread only: a job is put aside once its thread has spent kHeavyAfter of processor time on
// it (the thread then drops to the lowest priority until the job ends) or once it has taken
// kStuckAfter of wall time (waiting for memory, or starved by other work: its priority stays);
// it then no longer counts among the serving jobs, and a spare thread of the set takes the queue,
// up to `serving` jobs put aside at once. A job turned away for memory the other decodes held
// (ZelcorDecodeJob::Step::Again) goes back to the end of its lane. After a heavy decode or one put aside, and when the pool
// runs out of work, the thread gives the memory freed back to the system: an allocator arena keeps
// what was freed in it otherwise. Clearing drops the queue and asks the running jobs, put
// aside or not, to stop; destruction does the same and waits, bounded, for them to end. A job that
// still runs then (a reader that does not look at the stop in time) finishes on its own thread,
// which keeps the shared state alive.
// Threads: one mutex guards the queue and the workers' records (each running job's stop among
// them); a job runs without it.
class ZelcorDecodePool {
public:
    explicit ZelcorDecodePool(int serving);
    ~ZelcorDecodePool();
    ZelcorDecodePool(const ZelcorDecodePool&) = delete;
    ZelcorDecodePool& operator=(const ZelcorDecodePool&) = delete;

    void start(std::unique_ptr<ZelcorDecodeJob> job);
    // Drops every job not yet started and asks the running ones to stop.
    void clear();
    // Hands back the jobs not yet started, the running ones left to end.
    std::vector<std::unique_ptr<ZelcorDecodeJob>> takeQueued();

    // The most threads the pool makes: the serving ones and as many spare ones.
    int maxThreads() const;

    static constexpr std::chrono::milliseconds kStopWait{300};
    static constexpr std::chrono::milliseconds kHeavyAfter{250};
    static constexpr std::chrono::milliseconds kStuckAfter{1000};
    // How often the supervisor looks at the running jobs' processor time.
    static constexpr std::chrono::milliseconds kLookEvery{50};
    static constexpr int kHeavyLanes = 2;
    // The name the workers carry in the process's thread list.
    static constexpr const char* kThreadName = "zelcor decode";

private:
    struct Worker {
        pid_t tid = 0;
        // The thread's processor-time clock, and its reading when the job started.
        clockid_t cpuClock = 0;
        bool hasCpuClock = false;
        std::chrono::nanoseconds cpuAtStart{0};
        bool busy = false;
        bool aside = false;
        // Put aside for its processor time: at the lowest priority until its job ends.
        bool lowered = false;
        // The running job's stop.
        std::stop_source stop{std::nostopstate};
        bool ended = false;
        std::chrono::steady_clock::time_point since;
    };
    struct State {
        mutable std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable idle;
        std::condition_variable watch;
        std::deque<std::unique_ptr<ZelcorDecodeJob>> queue;
        // Jobs whose pictures are heavy, found so by the ordinary lane.
        std::deque<std::unique_ptr<ZelcorDecodeJob>> heavy;
        int heavyRunning = 0;
        // In step: threads[i] is the thread of workers[i].
        std::vector<std::shared_ptr<Worker>> workers;
        std::vector<std::thread> threads;
        int running = 0;
        int aside = 0;
        // Moves on whenever a job starts or a thread ends: the supervisor looks again.
        uint64_t changes = 0;
        bool stopping = false;
        int serving = 1;
        int basePriority = 0;
    };
    // Under the lock: the jobs a thread may take now.
    static int takeable(const State& state);
    // Under the lock: makes a thread of the set when a job could start and none is idle.
    static void spawnAsNeeded(const std::shared_ptr<State>& state);
    // Under the lock: asks every running job to stop.
    static void stopRunning(State& state);
    static void work(const std::shared_ptr<State>& state, const std::shared_ptr<Worker>& self);
    // Puts aside the jobs that run long.
    static void supervise(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
    std::thread supervisor_;
};
