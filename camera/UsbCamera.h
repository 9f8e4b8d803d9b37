#pragma once
// The camera-library device behind a USB link: which device it is, its state and names,
// its own size table and pausing. The handle is read on frame threads.
#include "ov.h"

#include <QString>

class UsbCamera
{
public:
    virtual ~UsbCamera() = default;

    virtual CamDevice Device() const = 0;
    // 0: no camera.
    virtual void SetDevice(CamDevice device) = 0;
    virtual bool HasCamera() const = 0;

    virtual int PausePreview() = 0;
    virtual int ResumePreview() = 0;
    virtual int GetState() const = 0;
    virtual int GetSubtype() const = 0;
    virtual int GetFrameRate() const = 0;
    virtual QString DisplayName() const = 0;
    virtual QString FriendlyName() const = 0;

    virtual int ResolutionCount(int outputType) const = 0;
    virtual int ResolutionWidth(int outputType, int index) const = 0;
    virtual int ResolutionHeight(int outputType, int index) const = 0;
    // False when the camera has no enlarged still size.
    virtual bool ResizeResolution(int *width, int *height) const = 0;
};
