#pragma once
// A full disk without root: while this lives, the process's file size limit is bytesLeft
// and SIGXFSZ is ignored, so writes past it fail with EFBIG as on a full disk. Both are
// put back when it goes.
#include <csignal>

#include <sys/resource.h>

class FullDisk
{
public:
    explicit FullDisk(rlim_t bytesLeft = 0)
    {
        if (getrlimit(RLIMIT_FSIZE, &m_normal) != 0)
            return;
        rlimit full = m_normal;
        full.rlim_cur = bytesLeft;
        m_previous = std::signal(SIGXFSZ, SIG_IGN);
        m_active = setrlimit(RLIMIT_FSIZE, &full) == 0;
        if (!m_active)
            std::signal(SIGXFSZ, m_previous);
    }
    ~FullDisk()
    {
        if (!m_active)
            return;
        setrlimit(RLIMIT_FSIZE, &m_normal);
        std::signal(SIGXFSZ, m_previous);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool active() const { return m_active; }

private:
    rlimit m_normal{};
    void (*m_previous)(int) = SIG_DFL;
    bool m_active = false;
};
