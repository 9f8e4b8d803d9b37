#pragma once
// Where a link's frames come from: started, stopped and checked for a picture. Frames
// reach the consumer the link is attached to on the link's frame thread.
#include <QSize>

class FrameConsumer;

class FrameSource
{
public:
    virtual ~FrameSource() = default;

    // Called once by the facade that owns the link, before any other call.
    virtual void Attach(FrameConsumer *) {}
    // Ends the source's threads; the facade calls it first when it goes.
    virtual void Close() {}
    // True while the source has a picture to capture; otherwise captures are refused at once.
    virtual bool IsLive() const = 0;
    // sizeIndex and outputType choose among a camera's own sizes; a source whose size is
    // set by command ignores them. 0 started, -1 failed.
    virtual int StartPreview(int sizeIndex, int outputType) = 0;
    virtual int StopPreview() = 0;
    // The size the main view shows the picture at (GUI thread); invalid: the camera's size. A
    // source that decodes compressed pictures may decode smaller ones for showing only.
    virtual void SetShownSize(QSize) {}
};
