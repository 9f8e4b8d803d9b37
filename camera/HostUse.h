#pragma once
// A callback's use of the attached host: the host stays attached while one is held.
#include "HostPort.h"

class HostUse
{
public:
    explicit HostUse(HostPort &port)
        : m_port(port)
        , m_host(port.Enter())
    {
    }
    ~HostUse()
    {
        if (m_host)
            m_port.Leave();
    }
    HostUse(const HostUse &) = delete;
    HostUse &operator=(const HostUse &) = delete;

    explicit operator bool() const { return m_host != nullptr; }
    OvHost *operator->() const { return m_host; }

private:
    HostPort &m_port;
    OvHost *const m_host;
};
