#pragma once

#include "ov.h"

#include <QSize>
#include <QString>

// What the recording operations need from the device interface, the settings and
// the assistant window: one seam, so they can be tested before those land.
class IRecordContext
{
public:
    virtual ~IRecordContext() = default;
    virtual CamDevice MainCamera() const = 0;
    // The frame size of the current size index, and the main camera's frame rate.
    virtual QSize MainFrameSize() const = 0;
    virtual int MainFrameRate() const = 0;
    // The angle, in degrees clockwise, by which the live view shows the main camera's picture.
    virtual int MainViewAngle() const = 0;
    // /Capture/AudioSel (-1 none) and the main window's compression (0..4).
    virtual int AudioIndex() const = 0;
    virtual int Compression() const = 0;
    // The assistant window's frame size and model id.
    virtual QSize AssistFrameSize() const = 0;
    virtual QString AssistModelId() const = 0;
    // The device list: model id and open handle of each entry.
    virtual int CameraCount() const = 0;
    virtual QString CameraModelId(int index) const = 0;
    virtual CamDevice CameraHandle(int index) const = 0;
};
