#pragma once
// How long a socket step may wait: a fixed deadline, or an idle bound that
// every byte of progress renews (a stream that keeps sending is never cut).
#include <chrono>

namespace kavix {

class KavixBound {
public:
    using Clock = std::chrono::steady_clock;

    static KavixBound fixed(std::chrono::milliseconds total) { return KavixBound(total, false); }
    static KavixBound idle(std::chrono::milliseconds silence) { return KavixBound(silence, true); }

    // Milliseconds left for poll(), 0 when the bound has passed.
    int remainingMs() const;
    bool passed() const { return Clock::now() >= m_until; }
    void progress();

private:
    KavixBound(std::chrono::milliseconds span, bool renew)
        : m_span(span), m_renew(renew), m_until(Clock::now() + span) {}

    std::chrono::milliseconds m_span;
    bool m_renew;
    Clock::time_point m_until;
};

} // namespace kavix
