#include "PictureMemoryGate.h"

#include "PictureDecoder.h"

#include <algorithm>
#include <new>

PictureMemoryGate::Ticket::~Ticket()
{
    if (m_bytes > 0) {
        if (m_share)
            m_share->change(m_bytes, 0, std::chrono::milliseconds(0), {});
        m_gate.change(m_bytes, 0, std::chrono::milliseconds(0), {});
    }
}

bool PictureMemoryGate::Ticket::hold(qint64 bytes, std::chrono::milliseconds wait, std::stop_token stop)
{
    bytes = qMax<qint64>(bytes, 0);
    if (!m_gate.change(m_bytes, bytes, wait, stop))
        return false;
    // Those that hold the share hold their place in the gate already: they end without waiting
    // for this one.
    if (m_share && !m_share->change(m_bytes, bytes, wait, stop)) {
        m_gate.change(bytes, m_bytes, std::chrono::milliseconds(0), {});
        return false;
    }
    m_bytes = bytes;
    return true;
}

PictureMemoryGate::PictureMemoryGate(qint64 budget)
    : m_budget(budget)
{
}

PictureMemoryGate &PictureMemoryGate::instance()
{
    // Never destroyed: a decode thread still running when the program ends (one that was let go
    // rather than waited for) may yet wait on the gate or give its share back, and destroying a
    // condition variable waits for its waiters.
    alignas(PictureMemoryGate) static unsigned char storage[sizeof(PictureMemoryGate)];
    static PictureMemoryGate *const gate = new (storage) PictureMemoryGate(PictureDecoder::kProcessBudget);
    return *gate;
}

PictureMemoryGate &PictureMemoryGate::thumbnails()
{
    // Never destroyed, as the process's gate.
    alignas(PictureMemoryGate) static unsigned char storage[sizeof(PictureMemoryGate)];
    static PictureMemoryGate *const gate = new (storage) PictureMemoryGate(PictureDecoder::kThumbnailBudget);
    return *gate;
}

qint64 PictureMemoryGate::held() const
{
    std::lock_guard lock(m_mutex);
    return m_held;
}

qint64 PictureMemoryGate::highWater() const
{
    std::lock_guard lock(m_mutex);
    return m_highWater;
}

int PictureMemoryGate::waiting() const
{
    std::lock_guard lock(m_mutex);
    return m_waiting;
}

void PictureMemoryGate::turnAwayWaiting()
{
    std::lock_guard lock(m_mutex);
    ++m_turnAwayRound;
    m_freed.notify_all();
}

int PictureMemoryGate::turnedAway() const
{
    std::lock_guard lock(m_mutex);
    return m_turnedAway;
}

void PictureMemoryGate::resetHighWater()
{
    std::lock_guard lock(m_mutex);
    m_highWater = m_held;
}

bool PictureMemoryGate::change(qint64 from, qint64 to, std::chrono::milliseconds wait, const std::stop_token &stop)
{
    // Wakes the wait below when stop is asked for on another thread. It takes the lock, so that it
    // cannot fall between the wait's look and its sleep: it is made before the lock is taken
    // (when stop was asked for already, it runs at once) and ends after the lock is let go.
    const std::stop_callback wake(stop, [this] {
        std::lock_guard woken(m_mutex);
        m_freed.notify_all();
    });
    std::unique_lock lock(m_mutex);
    if (to > from) {
        // Fits beside the others, or nothing else is held: a lone decode is bounded by its own budget.
        const auto fits = [&] { return m_held - from + to <= m_budget || m_held == from; };
        if (!fits()) {
            ++m_waiting;
            const quint64 round = m_turnAwayRound;
            m_freed.wait_for(lock, wait,
                             [&] { return fits() || stop.stop_requested() || m_turnAwayRound != round; });
            --m_waiting;
            if (!fits()) {
                if (!stop.stop_requested())
                    ++m_turnedAway;
                return false;
            }
        }
    }
    m_held += to - from;
    m_highWater = std::max(m_highWater, m_held);
    if (to < from)
        m_freed.notify_all();
    return true;
}
