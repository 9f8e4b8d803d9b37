#pragma once
// A running capture of one camera at one format and size.
#include "RawFrame.h"

namespace ov {

class FrameStream {
public:
    enum class Read { Frame, Timeout, Gone, Error };

    virtual ~FrameStream() = default;
    // Waits at most timeoutMs for the next frame. Gone: the camera was unplugged.
    virtual Read read(RawFrame &frame, int timeoutMs) = 0;
    // Gives the frame's buffer back once it has been converted.
    virtual void done(const RawFrame &frame) = 0;
    // Wakes a waiting read early (stop).
    virtual void interrupt() {}
    virtual int fps() const = 0;
    // Frames sent one at a time on request (a demo camera in manual delivery): each was asked
    // for, so none is passed over as stale.
    virtual bool everyFrameAsked() const { return false; }
};

} // namespace ov
