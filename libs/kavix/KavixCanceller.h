#pragma once
// A one-shot stop signal that a blocked socket wait sees at once (an eventfd
// polled beside the socket).
#include <atomic>

namespace kavix {

class KavixCanceller {
public:
    KavixCanceller();
    ~KavixCanceller();
    KavixCanceller(const KavixCanceller &) = delete;
    KavixCanceller &operator=(const KavixCanceller &) = delete;

    void cancel();
    bool cancelled() const { return m_cancelled.load(); }
    // Readable once cancelled; -1 when no eventfd could be made (then waits
    // still end through the flag, checked between bounded polls).
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
    std::atomic<bool> m_cancelled{false};
};

} // namespace kavix
