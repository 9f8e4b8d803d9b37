#pragma once
// ioctl that retries when a signal interrupts it.
#include <cerrno>
#include <sys/ioctl.h>

namespace ov {

inline int xioctl(int fd, unsigned long req, void *arg)
{
    int r;
    do
        r = ::ioctl(fd, req, arg);
    while (r < 0 && errno == EINTR);
    return r;
}

} // namespace ov
