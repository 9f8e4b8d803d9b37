/*
 * Keeps delayed tasks in a map sorted by due time and token, and a second map from token to due
 * time so that a task can be found for removal. Both maps must change together. Tokens only grow,
 * so tasks due at the same instant run in the order they were scheduled.
 */
#include "live/SessionScheduler.h"


SessionScheduler::TaskToken SessionScheduler::ScheduleDelayedTask(std::chrono::microseconds delay,
                                                                  std::function<void()> task)
{
    TaskToken token = nextToken_++;
    auto due = Clock::now() + delay;
    tasks_.emplace(std::make_pair(due, token), std::move(task));
    dueOf_.emplace(token, due);
    return token;
}

void SessionScheduler::UnscheduleDelayedTask(TaskToken& token)
{
    auto it = dueOf_.find(token);
    if (it != dueOf_.end()) {
        tasks_.erase(std::make_pair(it->second, token));
        dueOf_.erase(it);
    }
    token = 0;
}

void SessionScheduler::RescheduleDelayedTask(TaskToken& token, std::chrono::microseconds delay,
                                             std::function<void()> task)
{
    UnscheduleDelayedTask(token);
    token = ScheduleDelayedTask(delay, std::move(task));
}

void SessionScheduler::SetBackgroundHandler(std::function<void()> handler)
{
    backgroundHandler_ = std::move(handler);
}

bool SessionScheduler::HasTask(TaskToken token) const
{
    return dueOf_.count(token) != 0;
}

void SessionScheduler::RunOnce()
{
    // A task or handler that reaches FFmpeg again must not run the scheduler inside itself.
    if (running_)
        return;
    running_ = true;
    const auto now = Clock::now();
    while (!tasks_.empty() && tasks_.begin()->first.first <= now) {
        // Taken out of both maps before it runs, so the task may schedule or remove others, and
        // unscheduling its own token does nothing. The node keeps the function alive during the
        // call.
        auto node = tasks_.extract(tasks_.begin());
        dueOf_.erase(node.key().second);
        node.mapped()();
    }
    if (backgroundHandler_) {
        auto handler = backgroundHandler_; // the handler may replace itself
        handler();
    }
    running_ = false;
}
