#include "ZelcorDecodePool.h"

#include "ZelcorDecodeJob.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

std::chrono::nanoseconds cpuTime(clockid_t clock)
{
    timespec ts{};
    if (clock_gettime(clock, &ts) != 0)
        return std::chrono::nanoseconds(0);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

} // namespace

ZelcorDecodePool::ZelcorDecodePool(int serving) : state_(std::make_shared<State>())
{
    state_->serving = serving < 1 ? 1 : serving;
    // Background work yields to the GUI thread: five steps nicer than the thread that made the
    // pool; best effort.
    errno = 0;
    const int base = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    state_->basePriority = errno == 0 ? base + 5 : 0;
    supervisor_ = std::thread(&ZelcorDecodePool::supervise, state_);
}

ZelcorDecodePool::~ZelcorDecodePool()
{
    std::deque<std::unique_ptr<ZelcorDecodeJob>> dropped;
    {
        std::unique_lock lock(state_->mutex);
        state_->stopping = true;
        dropped.swap(state_->queue);
        for (auto& job : state_->heavy)
            dropped.push_back(std::move(job));
        state_->heavy.clear();
        stopRunning(*state_);
        state_->wake.notify_all();
        state_->watch.notify_all();
        state_->idle.wait_for(lock, kStopWait, [this] { return state_->running == 0; });
    }
    // The supervisor only waits on the lock and its condition: it ends at once.
    supervisor_.join();
    std::vector<std::thread> threads;
    std::vector<bool> busy;
    {
        std::lock_guard lock(state_->mutex);
        threads.swap(state_->threads);
        for (const std::shared_ptr<Worker>& w : state_->workers)
            busy.push_back(w->busy);
    }
    bool left = false;
    for (size_t i = 0; i < threads.size(); ++i) {
        if (!busy[i]) {
            threads[i].join(); // idle or ended: it returns at once
        } else {
            // A reader is still at work; its thread keeps the shared state alive and ends on its own.
            threads[i].detach();
            left = true;
        }
    }
    if (left)
        std::fprintf(stderr, "thumbnail decode did not end in time; leaving its thread\n");
}

int ZelcorDecodePool::maxThreads() const
{
    return 2 * state_->serving;
}

void ZelcorDecodePool::start(std::unique_ptr<ZelcorDecodeJob> job)
{
    std::lock_guard lock(state_->mutex);
    if (state_->stopping)
        return;
    state_->queue.push_back(std::move(job));
    spawnAsNeeded(state_);
    state_->wake.notify_one();
}

int ZelcorDecodePool::takeable(const State& state)
{
    if (state.running - state.aside >= state.serving)
        return 0;
    const int heavy = std::min(static_cast<int>(state.heavy.size()), std::max(0, kHeavyLanes - state.heavyRunning));
    return static_cast<int>(state.queue.size()) + heavy;
}

void ZelcorDecodePool::spawnAsNeeded(const std::shared_ptr<State>& state)
{
    // The threads that ended since (one lowered for a job put aside): each only returns.
    for (size_t i = 0; i < state->workers.size();) {
        if (state->workers[i]->ended) {
            state->threads[i].join();
            state->threads.erase(state->threads.begin() + static_cast<std::ptrdiff_t>(i));
            state->workers.erase(state->workers.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    // Threads are made as work arrives, while queued jobs that could start find none idle, up to
    // the set's size.
    int idle = static_cast<int>(
        std::count_if(state->workers.begin(), state->workers.end(), [](const auto& w) { return !w->busy; }));
    const int most = 2 * state->serving;
    while (!state->stopping && takeable(*state) > idle && static_cast<int>(state->workers.size()) < most) {
        // Room first, the thread next, the records last: a thread that cannot be made leaves the
        // two lists in step, and adding to them then cannot fail.
        state->workers.reserve(state->workers.size() + 1);
        state->threads.reserve(state->threads.size() + 1);
        auto worker = std::make_shared<Worker>();
        std::thread thread(&ZelcorDecodePool::work, state, worker);
        state->workers.push_back(std::move(worker));
        state->threads.push_back(std::move(thread));
        ++idle;
    }
}

void ZelcorDecodePool::clear()
{
    std::deque<std::unique_ptr<ZelcorDecodeJob>> dropped;
    std::deque<std::unique_ptr<ZelcorDecodeJob>> droppedHeavy;
    std::lock_guard lock(state_->mutex);
    dropped.swap(state_->queue);
    droppedHeavy.swap(state_->heavy);
    stopRunning(*state_);
}

std::vector<std::unique_ptr<ZelcorDecodeJob>> ZelcorDecodePool::takeQueued()
{
    std::vector<std::unique_ptr<ZelcorDecodeJob>> taken;
    std::lock_guard lock(state_->mutex);
    for (auto* from : {&state_->queue, &state_->heavy}) {
        for (auto& job : *from)
            taken.push_back(std::move(job));
        from->clear();
    }
    return taken;
}

void ZelcorDecodePool::stopRunning(State& state)
{
    for (const std::shared_ptr<Worker>& w : state.workers)
        if (w->busy)
            w->stop.request_stop();
}

void ZelcorDecodePool::work(const std::shared_ptr<State>& state, const std::shared_ptr<Worker>& self)
{
    pthread_setname_np(pthread_self(), kThreadName);
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), state->basePriority);
    clockid_t cpuClock = 0;
    const bool hasCpuClock = pthread_getcpuclockid(pthread_self(), &cpuClock) == 0;
    std::unique_lock lock(state->mutex);
    self->tid = gettid();
    self->cpuClock = cpuClock;
    self->hasCpuClock = hasCpuClock;
    for (;;) {
        state->wake.wait(lock, [&] { return state->stopping || takeable(*state) > 0; });
        if (state->stopping)
            break;
        // The pictures of the ordinary lane first; a heavy one when a heavy lane is free.
        const bool inHeavyLane = state->queue.empty();
        std::deque<std::unique_ptr<ZelcorDecodeJob>>& from = inHeavyLane ? state->heavy : state->queue;
        std::unique_ptr<ZelcorDecodeJob> job = std::move(from.front());
        from.pop_front();
        ++state->running;
        if (inHeavyLane)
            ++state->heavyRunning;
        self->busy = true;
        self->stop = std::stop_source();
        const std::stop_token stop = self->stop.get_token();
        self->since = std::chrono::steady_clock::now();
        if (hasCpuClock)
            self->cpuAtStart = cpuTime(cpuClock);
        ++state->changes;
        state->watch.notify_all();
        lock.unlock();
        const ZelcorDecodeJob::Step step = job->run(inHeavyLane, stop);
        if (step == ZelcorDecodeJob::Step::Done)
            job.reset();
        lock.lock();
        // Found heavy: it waits for a heavy lane. Turned away for memory the others held: it
        // waits again behind the rest of its lane.
        if (job && !state->stopping) {
            (step == ZelcorDecodeJob::Step::Heavy ? state->heavy : from).push_back(std::move(job));
            state->wake.notify_one();
        }
        --state->running;
        if (inHeavyLane)
            --state->heavyRunning;
        const bool wasAside = self->aside;
        const bool lowered = self->lowered;
        if (wasAside)
            --state->aside;
        self->aside = false;
        self->busy = false;
        self->stop = std::stop_source(std::nostopstate);
        // A serving place may be free again.
        state->wake.notify_one();
        if (state->running == 0)
            state->idle.notify_all();
        const bool outOfWork = state->running == 0 && state->queue.empty() && state->heavy.empty();
        if (inHeavyLane || wasAside || outOfWork) {
            // A large decode's memory goes back to the system, not only to this thread's arena.
            lock.unlock();
            malloc_trim(0);
            lock.lock();
        }
        // At the lowest priority now, and no thread may raise itself again: its place goes to a
        // fresh thread when work needs one.
        if (lowered)
            break;
    }
    self->busy = false;
    self->ended = true;
    ++state->changes;
    state->watch.notify_all();
}

void ZelcorDecodePool::supervise(const std::shared_ptr<State>& state)
{
    std::unique_lock lock(state->mutex);
    while (!state->stopping) {
        const auto now = std::chrono::steady_clock::now();
        bool busy = false;
        for (const std::shared_ptr<Worker>& w : state->workers) {
            if (w->ended || !w->busy || w->aside || state->aside >= state->serving)
                continue;
            // Read while the worker cannot end: it sets `ended` under this lock.
            const bool heavy = w->hasCpuClock && cpuTime(w->cpuClock) - w->cpuAtStart >= kHeavyAfter;
            if (heavy || now - w->since >= kStuckAfter) {
                w->aside = true;
                ++state->aside;
                state->wake.notify_one();
                // A heavy decode goes on at the lowest priority: it takes no time from the
                // pictures behind it. One that waits keeps its priority: it may be a picture
                // that other work starves.
                if (heavy && setpriority(PRIO_PROCESS, static_cast<id_t>(w->tid), 19) == 0)
                    w->lowered = true;
            } else {
                busy = true;
            }
        }
        spawnAsNeeded(state);
        const uint64_t seen = state->changes;
        const auto changed = [&] { return state->stopping || state->changes != seen; };
        if (busy)
            state->watch.wait_for(lock, kLookEvery, changed);
        else
            state->watch.wait(lock, changed);
    }
}
