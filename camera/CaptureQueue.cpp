/*
 * Hands frames to captures in two ways: filed requests wait in a queue that TakeDue empties, while
 * WaitForClone sleeps until ServeClone fills the single clone slot. The atomic flags let a frame
 * nobody waits for pass without the lock. DropWaiting ends both kinds of waiting.
 */
#include "CaptureQueue.h"

CaptureQueue::Filed CaptureQueue::File(const CaptureRequest &request, const std::function<bool()> &live)
{
    std::lock_guard lock(m_mutex);
    if (!live())
        return Filed::NoPicture;
    if (m_pending.size() >= size_t(kLimit))
        return Filed::Full;
    m_pending.push_back(request);
    m_anyPending.store(true);
    return Filed::Queued;
}

std::deque<CaptureRequest> CaptureQueue::TakeDue()
{
    std::deque<CaptureRequest> due;
    if (!m_anyPending.load())
        return due;
    std::lock_guard lock(m_mutex);
    // Flag and queue change under one lock, so a request filed meanwhile either goes along or sets
    // the flag again for the next frame.
    m_anyPending.store(false);
    due.swap(m_pending);
    return due;
}

void CaptureQueue::ServeClone(CamImage frame)
{
    if (!m_cloneWanted.load())
        return;
    std::lock_guard lock(m_mutex);
    // Asked again under the lock, since the waiter may have given up after the first look.
    if (m_cloneWanted.exchange(false)) {
        m_clone.reset(ovCloneImage(frame));
        m_cloneFilled = true;
        m_cloneReady.notify_all();
    }
}

std::deque<CaptureRequest> CaptureQueue::DropWaiting()
{
    std::lock_guard lock(m_mutex);
    std::deque<CaptureRequest> dropped;
    dropped.swap(m_pending);
    m_anyPending.store(false);
    if (m_cloneWanted.exchange(false)) {
        m_cloneDropped = true;
        m_cloneReady.notify_all();
    }
    return dropped;
}

CaptureQueue::CloneWait CaptureQueue::WaitForClone(std::chrono::milliseconds bound, const std::function<bool()> &live,
                                                   CamImageHolder *clone)
{
    std::unique_lock lock(m_mutex);
    if (!live())
        return CloneWait::NotLive;
    m_clone.reset();
    m_cloneFilled = false;
    m_cloneDropped = false;
    m_cloneWanted.store(true);
    // A drop ends the wait too, so m_cloneFilled is tested again to tell a frame from a drop.
    if (!m_cloneReady.wait_for(lock, bound, [this] { return m_cloneFilled || m_cloneDropped; }) || !m_cloneFilled) {
        m_cloneWanted.store(false); // withdrawn under the lock the frame thread serves it under
        return CloneWait::NoFrame;
    }
    m_cloneFilled = false;
    clone->reset(m_clone.release());
    return CloneWait::Served;
}
