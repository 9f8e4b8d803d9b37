/*
 * Opens, stops and ends live sessions. RealPlay reserves a slot, fills in a session and starts its
 * thread under the live lock; that thread runs the client, then EndSession marks the session
 * ended, unlinks it, notifies its windows and signals done. A stop takes the session off the list,
 * sets its stop flag and waits for done without the live lock, which the ending thread itself
 * needs. The record is shared, so it outlives whichever side lets go first.
 */
#include "live/LiveSessionRegistry.h"

#include "command/SdkCommandServer.h"
#include "common/TraceSink.h"
#include "live/RtspClient.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

namespace {
// Copies at most size - 1 characters and always terminates.
void CopyText(char* field, size_t size, const char* text)
{
    // Null leaves the field as it was, which for a new session is an empty string.
    if (!text)
        return;
    size_t n = strnlen(text, size - 1);
    std::memcpy(field, text, n);
    field[n] = '\0';
}

bool StartDetachedThread(std::function<void()> fn)
{
    try {
        std::thread(std::move(fn)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}
}

LiveSessionRegistry& LiveSessionRegistry::Instance()
{
    // Kept for the life of the process: session threads may end after SDK_VIDEO_Cleanup or exit().
    static LiveSessionRegistry& registry = *new LiveSessionRegistry();
    return registry;
}

LiveSessionRegistry::LiveSessionRegistry() : starter_(StartDetachedThread) {}

bool LiveSessionRegistry::Initialised() const
{
    std::lock_guard lock(LiveSession::LiveLock());
    return initialised_;
}

void LiveSessionRegistry::SetInitialised(bool value)
{
    std::lock_guard lock(LiveSession::LiveLock());
    initialised_ = value;
}

// Call with the live lock held. Takes the lowest free slot: with 1 and 2 in use it returns 3, and
// RealPlay then asks for port 5103.
int LiveSessionRegistry::AllocCommandPort()
{
    for (int i = 1; i < kPortSlots; ++i) {
        if (!portInUse_[i]) {
            portInUse_[i] = true;
            return i;
        }
    }
    return -1;
}

// Looks without reserving, so the slot may be taken as soon as the lock is released.
int LiveSessionRegistry::NextFreePortSlot()
{
    std::lock_guard lock(LiveSession::LiveLock());
    for (int i = 1; i < kPortSlots; ++i)
        if (!portInUse_[i])
            return i;
    return -1;
}

int LiveSessionRegistry::RealPlay(const char* ip, unsigned short port, const char* user, const char* password,
                                  int channel, HWND hwnd, bool useTcp)
{
    if (!ip)
        return -1;
    std::lock_guard lock(LiveSession::LiveLock());
    if (!initialised_)
        return -1;
    const int slot = AllocCommandPort();
    if (slot < 0)
        return -1;
    // Every failure below gives the slot back; the session's listening socket closes with the record.
    struct SlotGuard {
        // The guard is declared after the lock and so destroyed before it: a failed call clears
        // the slot while the table is still protected.
        bool& inUse;
        bool keep = false;
        ~SlotGuard()
        {
            if (!keep)
                inUse = false;
        }
    } slotGuard{portInUse_[slot]};

    auto session = std::make_shared<LiveSession>();
    // Channel 0 becomes stream1 and port 0 becomes 554. The channel is widened before 1 is added,
    // so the largest int does not overflow.
    int n = std::snprintf(session->url, sizeof session->url, "rtsp://%s:%d/stream%lld", ip, port ? port : 554,
                          static_cast<long long>(channel) + 1);
    // snprintf returns the length it needed, so 64 or more means the address was cut short, and a
    // truncated one is refused.
    if (n < 0 || static_cast<size_t>(n) >= sizeof session->url)
        return -1;
    session->stopFlag = kStopNone;
    session->useTcp = useTcp;
    CopyText(session->user, sizeof session->user, user);
    CopyText(session->password, sizeof session->password, password);
    if (hwnd) {
        session->windows[0] = hwnd;
        session->windowsChanged = true;
    }
    int bound = 0;
    session->listenSocket = SdkCommandServer::CreateCommandListenSocket(kBasePort + slot, bound);
    session->commandPort = bound;
    session->portSlot = slot;
    session->handle = nextHandle_;

    {
        // Counted before the start, so a thread that ends at once cannot take the count below
        // zero; a failed start is undone through ThreadEnded.
        std::lock_guard threads(threadsMutex_);
        ++runningThreads_;
    }
    if (!starter_([session]() mutable {
            RealPlayThread(session);
            LiveSessionRegistry& registry = LiveSessionRegistry::Instance();
            registry.EndSession(*session);
            // The thread's reference goes before the count drops, so whoever sees zero threads
            // knows this one no longer holds the record.
            session.reset();
            registry.ThreadEnded();
        })) {
        ThreadEnded();
        return -1;
    }
    // Advanced after a successful start, so a failed call uses up no handle.
    ++nextHandle_;
    slotGuard.keep = true;
    // Linked after the start but inside the lock: a session that ends at once unlinks itself after this.
    sessions_.insert(sessions_.begin(), session);
    return session->handle;
}

std::shared_ptr<LiveSession> LiveSessionRegistry::FindLiveSession(int handle)
{
    for (auto& session : sessions_)
        if (session->handle == handle && session->status != kStatusEnded)
            return session;
    return nullptr;
}

int LiveSessionRegistry::StopRealPlay(int handle)
{
    std::shared_ptr<LiveSession> session;
    {
        std::lock_guard lock(LiveSession::LiveLock());
        auto it = std::find_if(sessions_.begin(), sessions_.end(),
                               [handle](const auto& s) { return s->handle == handle; });
        if (it == sessions_.end())
            return -1;
        session = *it;
        sessions_.erase(it);
        int8_t running = kStopNone;
        // Changes the flag from kStopNone alone: a reason already set, such as kStopRecvTimeout,
        // is kept.
        session->stopFlag.compare_exchange_strong(running, kStopByHost);
        vtrace("StopRealPlay: %s\n", session->url);
    }
    return StopUnlinked(std::move(session));
}

// Returns 0 after a timeout too; the thread then finishes by itself on its own reference. The
// predicate covers a session that was done before the wait began.
int LiveSessionRegistry::StopUnlinked(std::shared_ptr<LiveSession> session)
{
    std::unique_lock lock(session->doneMutex);
    if (!session->doneSignal.wait_for(lock, kStopWait, [&] { return session->done; }))
        vtrace("Thread not exit. it will exit by self.\n");
    return 0;
}

// The live lock is released for each wait because the ending thread needs it in Unlink. Sessions
// are waited for in turn, so three that hang take about six seconds.
void LiveSessionRegistry::StopAll()
{
    for (;;) {
        std::shared_ptr<LiveSession> session;
        {
            std::lock_guard lock(LiveSession::LiveLock());
            if (sessions_.empty())
                return;
            session = sessions_.front();
            sessions_.erase(sessions_.begin());
            int8_t running = kStopNone;
            session->stopFlag.compare_exchange_strong(running, kStopByHost);
            vtrace("StopRealPlay: %s\n", session->url);
        }
        StopUnlinked(std::move(session));
    }
}

void LiveSessionRegistry::Unlink(const LiveSession* session)
{
    std::lock_guard lock(LiveSession::LiveLock());
    // Finds nothing when a stop has already taken the session off the list.
    std::erase_if(sessions_, [session](const auto& s) { return s.get() == session; });
}

void LiveSessionRegistry::EndSession(LiveSession& session)
{
    // Released before the host hears of the end, so that the handle is unknown once 105 arrives.
    session.listenSocket.Reset();
    session.status = kStatusEnded;
    Unlink(&session);
    // An exception from the notification must not get past this point, or done would stay false
    // and a stopping caller would wait out its full limit.
    try {
        session.NotifyWindows(VISTREL_STATUS_ENDED);
    } catch (...) {
        vtrace("[%d] RealPlayThread out Exception.\n", session.handle);
    }
    vtrace("[%d] RealPlay thread exit.\n", session.handle);
    {
        // Set under the mutex, so a waiter between its check and its sleep cannot miss the signal.
        std::lock_guard lock(session.doneMutex);
        session.done = true;
    }
    session.doneSignal.notify_all();
}

void LiveSessionRegistry::SetThreadStarter(ThreadStarter starter)
{
    std::lock_guard lock(LiveSession::LiveLock());
    starter_ = starter ? std::move(starter) : ThreadStarter(StartDetachedThread);
}

int LiveSessionRegistry::RunningThreads() const
{
    std::lock_guard lock(threadsMutex_);
    return runningThreads_;
}

bool LiveSessionRegistry::WaitForThreads(std::chrono::milliseconds limit) const
{
    std::unique_lock lock(threadsMutex_);
    return threadsSignal_.wait_for(lock, limit, [this] { return runningThreads_ == 0; });
}

void LiveSessionRegistry::ThreadEnded()
{
    {
        std::lock_guard lock(threadsMutex_);
        --runningThreads_;
    }
    threadsSignal_.notify_all();
}
