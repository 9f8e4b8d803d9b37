#pragma once
// A deadline on a whole bench run: when it passes, the bench says so on stderr, kills the child
// processes it registered (by pid) and exits with status 3, wherever it hangs. A bench that crashes
// kills them too on its way out: a server or display left running would hold the bench's output open
// and stall whatever reads it.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

class RunDeadline {
public:
    RunDeadline(std::string bench, std::chrono::seconds limit)
        : bench_(std::move(bench)), limit_(limit), thread_([this] { Watch(); })
    {
        for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
            std::signal(sig, &OnCrash);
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
        if (pid <= 0)
            return;
        for (auto& slot : Children()) {
            pid_t free = 0;
            if (slot.compare_exchange_strong(free, pid))
                return;
        }
        std::fprintf(stderr, "%s: child %d not watched (too many)\n", bench_.c_str(), static_cast<int>(pid));
    }
    void RemoveChild(pid_t pid)
    {
        for (auto& slot : Children()) {
            pid_t registered = pid;
            if (pid > 0 && slot.compare_exchange_strong(registered, 0))
                return;
        }
    }

private:
    // Lock-free, so the crash handler may read it.
    static std::array<std::atomic<pid_t>, 64>& Children()
    {
        static std::array<std::atomic<pid_t>, 64> children{};
        return children;
    }
    static void KillChildren()
    {
        for (auto& slot : Children())
            if (const pid_t pid = slot.load(); pid > 0)
                ::kill(pid, SIGKILL);
    }
    static void OnCrash(int sig)
    {
        KillChildren();
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
    void Watch()
    {
        std::unique_lock lock(mutex_);
        if (wake_.wait_for(lock, limit_, [this] { return done_; }))
            return;
        std::fprintf(stderr, "%s: not finished within its deadline of %lld s; stopped\n", bench_.c_str(),
                     static_cast<long long>(limit_.count()));
        KillChildren();
        std::fflush(nullptr);
        ::_exit(3);
    }

    std::string bench_;
    std::chrono::seconds limit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_; // last: started once the members above exist
};
