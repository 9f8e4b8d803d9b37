// The device interface's frame-processing switch (an atomic flag read by the camera thread).
#pragma once

class IFrameSwitch
{
public:
    virtual ~IFrameSwitch() = default;
    virtual void SetFrameProcessingOn(bool on) = 0;
};
