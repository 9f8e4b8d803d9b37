#include "DiskSync.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace ov {

DiskSync::~DiskSync()
{
    stop();
}

bool DiskSync::start(int fd)
{
    stop();
    m_fd.reset(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (!m_fd.valid())
        return false;
    {
        std::lock_guard lock(m_mutex);
        m_wanted = false;
        m_stop = false;
    }
    m_error.store(0);
    try {
        m_thread = std::thread(&DiskSync::run, this);
    } catch (const std::system_error &) {
        m_fd.reset(); // no thread to be had: the file reaches the disk when the system writes it
        return false;
    }
    return true;
}

void DiskSync::request()
{
    {
        std::lock_guard lock(m_mutex);
        m_wanted = true;
    }
    m_wake.notify_one();
}

void DiskSync::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join(); // bounded by the one sync under way
    m_fd.reset();
}

void DiskSync::run()
{
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            // Woken by request() or stop(); the bound only keeps the wait finite.
            while (!m_wanted && !m_stop)
                m_wake.wait_for(lock, std::chrono::seconds(1));
            if (m_stop)
                return;
            m_wanted = false;
        }
        if (::fdatasync(m_fd.get()) != 0 && errno != EINTR) {
            int none = 0;
            m_error.compare_exchange_strong(none, errno);
        }
    }
}

} // namespace ov
