#pragma once
// Automatic scanning's decision: a page turned under the camera (motion, then three
// still frames) is due for a capture.
class AutoScanCounter
{
public:
    // d: the difference to the previous frame, -1 when not comparable. True when a
    // capture is due with this frame.
    bool Feed(int d)
    {
        if (d < 0)
            return false;
        if (d >= 20) {
            m_motionSeen = true;
            m_stillCount = 0;
        } else if (d < 10) {
            ++m_stillCount;
            if (m_motionSeen && m_stillCount == 3) {
                m_motionSeen = false;
                return true;
            }
        } else {
            m_stillCount = 0;
        }
        return false;
    }

private:
    bool m_motionSeen = false;
    int m_stillCount = 0;
};
