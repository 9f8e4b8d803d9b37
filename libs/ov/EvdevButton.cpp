/*
 * Opens an input device node and polls it on its own thread, calling the given function for each
 * press of the camera key. If the node cannot be opened, no thread starts and the destructor has
 * nothing to join. The thread ends on a stop request, a device error or a failed read.
 */
#include "EvdevButton.h"

#include "ov.h"

#include <linux/input.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace ov {

EvdevButton::EvdevButton(std::string path, std::function<void()> pressed)
    : m_path(std::move(path)), m_pressed(std::move(pressed))
{
    m_fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        ovWriteInfo(3, "snapshot key unavailable: %s: %s", m_path.c_str(), std::strerror(errno));
        return;
    }
    m_thread = std::thread(&EvdevButton::run, this);
}

EvdevButton::~EvdevButton()
{
    // The descriptor is closed only after the join, since run() still polls it until then; the
    // callback must therefore never destroy this object.
    m_stop.store(true);
    if (m_thread.joinable())
        m_thread.join();
    if (m_fd >= 0)
        ::close(m_fd);
}

void EvdevButton::run()
{
    while (!m_stop.load()) {
        pollfd p{m_fd, POLLIN, 0};
        const int r = ::poll(&p, 1, 200); // bounded, so a stop is seen
        if (r <= 0)
            continue;
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
            return; // unplugged
        input_event ev[16];
        const ssize_t n = ::read(m_fd, ev, sizeof ev);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return;
        }
        // Value 1 is a key going down; releases (0) and autorepeats (2) are passed over, so a held
        // key counts once.
        for (size_t i = 0; i < size_t(n) / sizeof(input_event); ++i)
            if (ev[i].type == EV_KEY && ev[i].code == KEY_CAMERA && ev[i].value == 1 && m_pressed)
                m_pressed();
    }
}

} // namespace ov
