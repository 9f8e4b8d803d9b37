#include "ZelcorDecodePool.h"

#include "ZelcorDecodeJob.h"

#include <cerrno>
#include <cstdio>

#include <sys/resource.h>
#include <unistd.h>

ZelcorDecodePool::ZelcorDecodePool(int threads)
    : maxThreads_(threads < 1 ? 1 : threads), state_(std::make_shared<State>())
{
}

ZelcorDecodePool::~ZelcorDecodePool()
{
    std::deque<std::unique_ptr<ZelcorDecodeJob>> dropped;
    bool finished;
    {
        std::unique_lock lock(state_->mutex);
        state_->stopping = true;
        dropped.swap(state_->queue);
        state_->wake.notify_all();
        finished = state_->idle.wait_for(lock, kStopWait, [this] { return state_->running == 0; });
    }
    for (std::thread& thread : threads_) {
        if (finished) {
            thread.join();
        } else {
            // A reader is stuck; the thread keeps the shared state alive and ends on its own.
            std::fprintf(stderr, "thumbnail decode did not end in time; leaving its thread\n");
            thread.detach();
        }
    }
}

void ZelcorDecodePool::start(std::unique_ptr<ZelcorDecodeJob> job)
{
    std::lock_guard lock(state_->mutex);
    if (state_->stopping)
        return;
    state_->queue.push_back(std::move(job));
    // Threads are made as work arrives, up to the limit.
    const int busyOrWaiting = state_->running + static_cast<int>(state_->queue.size());
    if (static_cast<int>(threads_.size()) < maxThreads_ && busyOrWaiting > static_cast<int>(threads_.size()))
        threads_.emplace_back(&ZelcorDecodePool::work, state_);
    state_->wake.notify_one();
}

void ZelcorDecodePool::clear()
{
    std::deque<std::unique_ptr<ZelcorDecodeJob>> dropped;
    std::lock_guard lock(state_->mutex);
    dropped.swap(state_->queue);
}

void ZelcorDecodePool::work(const std::shared_ptr<State>& state)
{
    // Background work yields to the GUI thread: five steps nicer than the
    // thread that made it; best effort.
    const id_t self = static_cast<id_t>(gettid());
    errno = 0;
    const int base = getpriority(PRIO_PROCESS, self);
    if (errno == 0)
        (void)setpriority(PRIO_PROCESS, self, base + 5);
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->wake.wait(lock, [&] { return state->stopping || !state->queue.empty(); });
        if (state->stopping)
            return;
        std::unique_ptr<ZelcorDecodeJob> job = std::move(state->queue.front());
        state->queue.pop_front();
        ++state->running;
        lock.unlock();
        job->run();
        job.reset();
        lock.lock();
        --state->running;
        if (state->running == 0)
            state->idle.notify_all();
    }
}
