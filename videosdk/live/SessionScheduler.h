#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

// The per-session task scheduler: delayed tasks in time order plus one background handler,
// both run from RunOnce on the session thread (after every packet read and inside FFmpeg's interrupt
// callback), so everything a session does stays on its own thread.
class SessionScheduler {
public:
    using Clock = std::chrono::steady_clock;
    using TaskToken = uint64_t; // 0 is no task

    TaskToken ScheduleDelayedTask(std::chrono::microseconds delay, std::function<void()> task);
    void UnscheduleDelayedTask(TaskToken& token);
    // Replaces the task token refers to (if any) and stores the new token.
    void RescheduleDelayedTask(TaskToken& token, std::chrono::microseconds delay, std::function<void()> task);

    // handler runs at every pass and must never wait; null removes it.
    void SetBackgroundHandler(std::function<void()> handler);

    // Runs the due tasks, then the background handler once.
    void RunOnce();
    bool HasTask(TaskToken token) const;

private:
    std::map<std::pair<Clock::time_point, TaskToken>, std::function<void()>> tasks_;
    std::map<TaskToken, Clock::time_point> dueOf_;
    TaskToken nextToken_ = 1;
    std::function<void()> backgroundHandler_;
    bool running_ = false;
};
