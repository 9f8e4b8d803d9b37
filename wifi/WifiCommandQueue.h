#pragma once
// The camera's commands in the order raised, for the one thread that carries them out.
// A command raised while another runs waits its turn instead of being lost. The size
// table fetch is asked for on every frame until it succeeds, so it is coalesced and
// limited in rate, and never takes a place a user's command needs.
#include "WifiCommand.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

class WifiCommandQueue
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr int kCapacity = 8;
    static constexpr std::chrono::seconds kFetchInterval{1};

    explicit WifiCommandQueue(Clock clock);

    // False when the command was not queued: the queue is full or stopped, or a table
    // fetch is already queued or was queued less than a second ago. A size command
    // already waiting takes the new position instead.
    bool Push(const WifiCommand &command);
    // The oldest command; nullopt when none came within bound or the queue is stopped.
    std::optional<WifiCommand> Take(std::chrono::milliseconds bound);
    void Stop();
    bool IsStopped() const;
    // Waits up to bound or until the queue stops; true when stopped.
    bool WaitForStop(std::chrono::milliseconds bound);

private:
    Clock m_clock;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<WifiCommand> m_commands;
    std::optional<std::chrono::steady_clock::time_point> m_lastFetch;
    bool m_stopped = false;
};
