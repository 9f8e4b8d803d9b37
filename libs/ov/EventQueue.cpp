/*
 * Runs posted calls one after another, in order, on a thread that the first post() starts. Queue
 * and thread share a State object, so the thread can outlive the queue when stop() comes from one
 * of its own calls. withdraw() drops the waiting calls of a tag and waits out a running one.
 */
#include "EventQueue.h"

#include <chrono>

namespace ov {

EventQueue::EventQueue() : m_state(std::make_shared<State>()) {}

EventQueue::~EventQueue()
{
    stop();
}

void EventQueue::post(uint32_t tag, std::function<void()> call)
{
    std::lock_guard threadLock(m_threadMutex);
    std::lock_guard lock(m_state->mutex);
    if (m_state->stopping)
        return;
    m_state->items.push_back({tag, std::move(call)});
    if (!m_thread.joinable()) {
        m_thread = std::thread(&EventQueue::run, m_state);
        // Set while the state mutex is held, which run() needs before its first call, so
        // withdraw() inside a call recognises its own thread.
        m_state->threadId = m_thread.get_id();
    }
    m_state->cv.notify_all();
}

void EventQueue::withdraw(uint32_t tag)
{
    State &s = *m_state;
    std::unique_lock lock(s.mutex);
    std::erase_if(s.items, [tag](const State::Item &i) { return i.tag == tag; });
    // Waiting here from the queue's own thread would wait for the very call that is asking.
    if (std::this_thread::get_id() == s.threadId)
        return;
    s.cv.wait(lock, [&] { return !s.running || s.runningTag != tag; });
}

void EventQueue::stop()
{
    std::thread t;
    {
        std::lock_guard threadLock(m_threadMutex);
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
        m_state->items.clear();
        m_state->cv.notify_all();
        // Moved out so that the join holds no lock: a call still running may post or withdraw, and
        // run() needs the state mutex to finish.
        t = std::move(m_thread);
    }
    if (!t.joinable())
        return;
    if (t.get_id() == std::this_thread::get_id())
        t.detach(); // stopped from its own call: it ends when that call returns
    else
        t.join();
}

void EventQueue::run(std::shared_ptr<State> state)
{
    State &s = *state;
    std::unique_lock lock(s.mutex);
    for (;;) {
        // Bounded sleep: the loop re-checks even if a wake-up were lost.
        s.cv.wait_for(lock, std::chrono::milliseconds(500), [&] { return s.stopping || !s.items.empty(); });
        if (s.stopping)
            break;
        if (s.items.empty())
            continue;
        State::Item item = std::move(s.items.front());
        s.items.pop_front();
        s.running = true;
        s.runningTag = item.tag;
        lock.unlock();
        item.call();
        item.call = nullptr; // captured state is freed outside the lock too
        lock.lock();
        s.running = false;
        s.cv.notify_all();
    }
}

} // namespace ov
