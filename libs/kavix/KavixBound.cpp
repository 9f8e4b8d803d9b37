/*
 * Works out the time a wait has left and restarts the span of idle bounds.
 */
#include "KavixBound.h"

namespace kavix {

int KavixBound::remainingMs() const
{
    // Rounded up: with 0.4 ms left, 0 would make poll() spin until the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_until - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

void KavixBound::progress()
{
    if (m_renew)
        m_until = Clock::now() + m_span;
}

} // namespace kavix
