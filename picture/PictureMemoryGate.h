#pragma once
// The memory the picture decodes of all threads hold at once. A decode states what it will
// take before it allocates; when that does not fit beside the others it waits, bounded, for
// them to finish. One decode alone always fits (its own budget is checked by the decoder), so
// a lone decode never waits. A decode asked to stop waits no longer.
// Threads: one mutex guards the count; nothing is taken under it.
#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

class PictureMemoryGate
{
public:
    // A share of the budget held by one decode, given back when it ends. Given a share gate too,
    // it holds the same in both: first in the gate, then in the share.
    class Ticket
    {
    public:
        explicit Ticket(PictureMemoryGate &gate = PictureMemoryGate::instance(), PictureMemoryGate *share = nullptr)
            : m_gate(gate), m_share(share)
        {
        }
        ~Ticket();
        Ticket(const Ticket &) = delete;
        Ticket &operator=(const Ticket &) = delete;

        // Holds `bytes` in all (more or less than before). False when that did not fit beside
        // the other decodes within the wait, or stop was asked for before it did; the ticket
        // then holds what it held.
        bool hold(qint64 bytes, std::chrono::milliseconds wait, std::stop_token stop = {});
        qint64 bytes() const { return m_bytes; }

    private:
        PictureMemoryGate &m_gate;
        PictureMemoryGate *const m_share;
        qint64 m_bytes = 0;
    };

    static constexpr std::chrono::milliseconds kWait{10000};

    explicit PictureMemoryGate(qint64 budget);
    PictureMemoryGate(const PictureMemoryGate &) = delete;
    PictureMemoryGate &operator=(const PictureMemoryGate &) = delete;

    // The process's gate, with the decoder's process budget.
    static PictureMemoryGate &instance();
    // The share of it the thumbnail decodes hold together (PictureDecoder::kThumbnailBudget): the
    // pictures a user opens keep room beside them, and a folder of costly pictures leaves the
    // process within its bound.
    static PictureMemoryGate &thumbnails();

    qint64 held() const;
    // The decodes waiting now for memory to be freed.
    int waiting() const;
    // The most held at once since the last reset: what the decodes said they would take.
    qint64 highWater() const;
    void resetHighWater();
    // Ends every wait now under way as if its time had run out: the decodes waiting are told
    // there is no room. What a decode does then is made to happen when the caller says, not
    // when a clock runs out.
    void turnAwayWaiting();
    // The waits that ended without room since the gate was made.
    int turnedAway() const;

private:
    friend class Ticket;
    bool change(qint64 from, qint64 to, std::chrono::milliseconds wait, const std::stop_token &stop);

    const qint64 m_budget;
    mutable std::mutex m_mutex;
    // Woken by memory given back, and by a stop asked for while a decode waits.
    std::condition_variable m_freed;
    qint64 m_held = 0;
    qint64 m_highWater = 0;
    int m_waiting = 0;
    // Moves on with each turnAwayWaiting: a wait begun under an older round ends.
    quint64 m_turnAwayRound = 0;
    int m_turnedAway = 0;
};
