#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class ZelcorDecodeJob;

// The view's own worker threads. Queued jobs can be dropped at any time;
// destruction drops the queue and waits, bounded, for the running ones.
class ZelcorDecodePool {
public:
    explicit ZelcorDecodePool(int threads);
    ~ZelcorDecodePool();
    ZelcorDecodePool(const ZelcorDecodePool&) = delete;
    ZelcorDecodePool& operator=(const ZelcorDecodePool&) = delete;

    void start(std::unique_ptr<ZelcorDecodeJob> job);
    // Drops every job not yet started.
    void clear();

    static constexpr std::chrono::milliseconds kStopWait{5000};

private:
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable idle;
        std::deque<std::unique_ptr<ZelcorDecodeJob>> queue;
        int running = 0;
        bool stopping = false;
    };
    static void work(const std::shared_ptr<State>& state);

    const int maxThreads_;
    std::shared_ptr<State> state_;
    std::vector<std::thread> threads_;
};
