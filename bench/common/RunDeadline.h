#pragma once
// A deadline on a whole bench run: when it passes, the bench says so on stderr, kills the child
// processes it registered (by pid) and exits with status 3, wherever it hangs.

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

class RunDeadline {
public:
    RunDeadline(std::string bench, std::chrono::seconds limit)
        : bench_(std::move(bench)), limit_(limit), thread_([this] { Watch(); })
    {
    }
    ~RunDeadline()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    RunDeadline(const RunDeadline&) = delete;
    RunDeadline& operator=(const RunDeadline&) = delete;

    void AddChild(pid_t pid)
    {
        std::lock_guard lock(mutex_);
        if (pid > 0)
            children_.insert(pid);
    }
    void RemoveChild(pid_t pid)
    {
        std::lock_guard lock(mutex_);
        children_.erase(pid);
    }

private:
    void Watch()
    {
        std::unique_lock lock(mutex_);
        if (wake_.wait_for(lock, limit_, [this] { return done_; }))
            return;
        std::fprintf(stderr, "%s: not finished within its deadline of %lld s; stopped\n", bench_.c_str(),
                     static_cast<long long>(limit_.count()));
        for (pid_t pid : children_)
            ::kill(pid, SIGKILL);
        std::fflush(nullptr);
        ::_exit(3);
    }

    std::string bench_;
    std::chrono::seconds limit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::set<pid_t> children_;
    bool done_ = false;
    std::thread thread_; // last: started once the members above exist
};
