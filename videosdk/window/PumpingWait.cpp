/*
 * Polls the caller's descriptor and the registry's message queue together, so messages are
 * delivered on the waiting thread itself.
 */
#include "window/PumpingWait.h"

#include "window/HostWindowRegistry.h"

#include <cerrno>
#include <poll.h>

bool PumpingWait::Wait(int doneFd, std::chrono::milliseconds each)
{
    using Clock = std::chrono::steady_clock;
    HostWindowRegistry& windows = HostWindowRegistry::Instance();
    const int queueFd = windows.MessageFd();
    auto deadline = Clock::now() + each;
    for (;;) {
        // Rounded up: a remainder of 0.3 ms still polls for 1 ms instead of ending the wait early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd fds[2] = {{doneFd, POLLIN, 0}, {queueFd, POLLIN, 0}};
        const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR)
            return false;
        // Tested before the queue, so a finished thread ends the wait even with messages pending.
        if (fds[0].revents & POLLIN)
            return true;
        if ((fds[1].revents & POLLIN) && windows.PumpMessages() > 0)
            deadline = Clock::now() + each;
    }
}
