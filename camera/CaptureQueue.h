#pragma once
// Snapshots waiting for the next frame of the main camera, and the synchronous capture's
// clone of it.
// Threads: File on the GUI thread or a library thread (the delayed capture); DropWaiting on
// the thread whose link lost the picture; TakeDue and ServeClone on the frame thread;
// SyncTurn and WaitForClone on the synchronous capture's thread. m_mutex guards the waiting
// requests and the clone slot, and is let go before a frame is routed; m_syncTurn keeps one
// synchronous capture at a time, taken before m_mutex and held while the capture is saved.
#include "CamImageHolder.h"
#include "CaptureRequest.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class CaptureQueue
{
public:
    // Snapshots asked for between two frames wait in order, this many at most.
    static constexpr int kLimit = 16;

    enum class Filed { Queued, Full, NoPicture };
    // Queues request while live() holds; live() is asked under the lock DropWaiting takes,
    // so no request slips past the loss of the picture.
    Filed File(const CaptureRequest &request, const std::function<bool()> &live);
    // The requests filed before this frame, in order; empty at once when none waits.
    std::deque<CaptureRequest> TakeDue();
    // A synchronous capture waiting for this frame gets its own copy of it.
    void ServeClone(CamImage frame);
    // The picture went: waiting requests are dropped (and returned) and a synchronous
    // capture's wait ends without a frame.
    std::deque<CaptureRequest> DropWaiting();
    // A snapshot or a synchronous capture waits for a frame (frame thread, without the lock).
    bool AnyWaiting() const { return m_anyPending.load() || m_cloneWanted.load(); }

    [[nodiscard]] std::unique_lock<std::mutex> SyncTurn() { return std::unique_lock(m_syncTurn); }
    enum class CloneWait { Served, NotLive, NoFrame };
    // With the turn held: asks the next frame's clone and waits for it at most bound; refused
    // when live() fails under the lock.
    CloneWait WaitForClone(std::chrono::milliseconds bound, const std::function<bool()> &live,
                           CamImageHolder *clone);

private:
    std::mutex m_syncTurn;
    std::mutex m_mutex;
    std::condition_variable m_cloneReady;
    std::deque<CaptureRequest> m_pending;
    // Set under m_mutex; read without it by the frame thread to skip the lock.
    std::atomic<bool> m_anyPending{false};
    std::atomic<bool> m_cloneWanted{false};
    CamImageHolder m_clone;
    bool m_cloneFilled = false;
    bool m_cloneDropped = false; // the picture went while a synchronous capture waited
};
