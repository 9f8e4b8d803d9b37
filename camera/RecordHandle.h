#pragma once

#include "ov.h"

// Owns one recorder of the camera library; destroying it finishes a running recording.
class RecordHandle
{
public:
    RecordHandle() = default;
    ~RecordHandle() { Reset(); }
    RecordHandle(const RecordHandle &) = delete;
    RecordHandle &operator=(const RecordHandle &) = delete;

    CamVideoCap Get() const { return m_cap; }
    // Makes a recorder when there is none.
    CamVideoCap Ensure()
    {
        if (!m_cap)
            m_cap = ovCreatVideoCap();
        return m_cap;
    }
    void Reset()
    {
        if (m_cap)
            ovDestroyVideoCap(m_cap);
        m_cap = 0;
    }

private:
    CamVideoCap m_cap = 0;
};
