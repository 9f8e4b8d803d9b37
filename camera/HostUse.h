#pragma once
// A callback's use of the attached host and frame sink: both stay attached while one is held.
#include "FrameSink.h"
#include "HostPort.h"

class HostUse
{
public:
    explicit HostUse(HostPort &port)
        : m_port(port)
        , m_held(port.Enter())
    {
    }
    ~HostUse()
    {
        if (m_held.host || m_held.sink)
            m_port.Leave();
    }
    HostUse(const HostUse &) = delete;
    HostUse &operator=(const HostUse &) = delete;

    // The host; the sink may be there without it.
    explicit operator bool() const { return m_held.host != nullptr; }
    OvHost *operator->() const { return m_held.host; }
    FrameSink *Sink() const { return m_held.sink; }
    // What a capture of the live view takes, as the sink reads the page; while no sink is
    // attached, the whole picture as it is.
    FrameSink::CaptureValues PageCaptureValues() const
    {
        return m_held.sink ? m_held.sink->LiveCaptureValues() : FrameSink::CaptureValues{};
    }

private:
    HostPort &m_port;
    const HostPort::Held m_held;
};
