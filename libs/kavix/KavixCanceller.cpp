/*
 * Raises a flag and makes an eventfd readable, so both polling and checking waiters notice.
 */
#include "KavixCanceller.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace kavix {

KavixCanceller::KavixCanceller() : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

KavixCanceller::~KavixCanceller()
{
    if (m_fd >= 0)
        close(m_fd);
}

void KavixCanceller::cancel()
{
    // The flag goes up before the write, so a waiter woken by the eventfd finds it set; repeated
    // calls end here.
    if (m_cancelled.exchange(true))
        return;
    if (m_fd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(m_fd, &one, sizeof one);
    }
}

} // namespace kavix
