#pragma once
// A callback's use of the attached host: the host stays attached while one is held.
#include "OvInterface.h"

class OvInterface::HostUse
{
public:
    explicit HostUse(OvInterface &ov)
        : m_ov(ov)
    {
        std::lock_guard lock(ov.m_hostMutex);
        m_host = ov.m_host;
        if (m_host)
            ++ov.m_hostUsers;
    }
    ~HostUse()
    {
        if (!m_host)
            return;
        std::lock_guard lock(m_ov.m_hostMutex);
        if (--m_ov.m_hostUsers == 0)
            m_ov.m_hostIdle.notify_all();
    }
    HostUse(const HostUse &) = delete;
    HostUse &operator=(const HostUse &) = delete;

    explicit operator bool() const { return m_host != nullptr; }
    OvHost *operator->() const { return m_host; }

private:
    OvInterface &m_ov;
    OvHost *m_host = nullptr;
};
