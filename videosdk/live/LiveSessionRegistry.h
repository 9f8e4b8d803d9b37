#pragma once
#include "live/LiveSession.h"

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Process-wide state of the live views: the initialised flag, the list of sessions, the command port
// table and the handle counter, all under the live lock (LiveSession::LiveLock). Starts each session's
// thread and, when its client has run, ends the session.
class LiveSessionRegistry {
public:
    static constexpr int kBasePort = 5100;
    static constexpr int kPortSlots = 256; // slot 0 is never used
    static constexpr std::chrono::milliseconds kStopWait{2000};

    // Starts fn on a new thread; false when no thread could be started.
    using ThreadStarter = std::function<bool(std::function<void()> fn)>;

    static LiveSessionRegistry& Instance();

    bool Initialised() const;
    void SetInitialised(bool value);

    // SDK_RealPlay; returns the handle or -1.
    int RealPlay(const char* ip, unsigned short port, const char* user, const char* password, int channel,
                 HWND hwnd, bool useTcp);
    // SDK_StopRealPlay; takes no lock while waiting for the session's thread.
    int StopRealPlay(int handle);
    // Stops every listed session the way StopRealPlay does.
    void StopAll();

    // First session with that handle whose status is not 105; call with the live lock held.
    std::shared_ptr<LiveSession> FindLiveSession(int handle);
    // The end of a session whose thread has run: status 105, unlinked, 105 sent to its windows, then done.
    void EndSession(LiveSession& session);

    // Test seams.
    void SetThreadStarter(ThreadStarter starter);
    int NextFreePortSlot();
    int RunningThreads() const;
    bool WaitForThreads(std::chrono::milliseconds limit) const;
    void ThreadEnded();

private:
    LiveSessionRegistry();
    ~LiveSessionRegistry() = delete;

    int AllocCommandPort();
    int StopUnlinked(std::shared_ptr<LiveSession> session);
    void Unlink(const LiveSession* session);

    bool initialised_ = false;
    std::vector<std::shared_ptr<LiveSession>> sessions_; // newest first
    std::array<bool, kPortSlots> portInUse_{};
    int nextHandle_ = 1;
    ThreadStarter starter_;
    mutable std::mutex threadsMutex_;
    mutable std::condition_variable threadsSignal_;
    int runningThreads_ = 0;
};
