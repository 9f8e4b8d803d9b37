#pragma once
// Where the main camera's frames and commands come from. The USB link drives a camera
// of the camera library; another link can feed the same facade from elsewhere. Frames
// reach OvInterface::ProcessFrame on the link's frame thread.
#include <QString>

class CameraCommands;
class OvInterface;

class DeviceLink
{
public:
    // What the link's camera offers besides frames; the USB camera has all of it.
    struct Capabilities {
        bool usbDevices = true;       // devices are enumerated, buttons and presets served
        bool autoFocus = true;        // a preview's first frame schedules autofocus
        bool pageRotation = true;     // the snapshot page's frames are turned by the view angle
        bool pausedBackground = true; // background removal while paused
        bool deskewOnly = false;      // a deskewed capture is neither cropped nor turned
        bool pushesRecording = false; // recording takes the processed frames, not the device
        bool recordStopNotice = true; // a stopped recording says where its file went
    };

    virtual ~DeviceLink() = default;

    virtual Capabilities GetCapabilities() const { return {}; }
    // Called once by the facade that owns the link, before any other call.
    virtual void Attach(OvInterface *) {}
    // Ends the link's threads; the facade calls it first when it goes.
    virtual void Close() {}
    // True while the link has a picture to capture; otherwise captures are refused at once.
    virtual bool IsLive() const { return HasCamera(); }
    // The camera's command side; null when the link has none.
    virtual CameraCommands *Commands() { return nullptr; }

    virtual bool HasCamera() const = 0;
    // 0 started, -1 failed.
    virtual int StartPreview(int sizeIndex, int outputType) = 0;
    virtual int StopPreview() = 0;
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

    virtual int GetProcAmp(int id, int query) const = 0;
    virtual int SetProcAmp(int id, int value) = 0;
    virtual int GetCameraControl(int id, int query) const = 0;
    virtual int SetCameraControl(int id, int value, bool automatic) = 0;
    virtual int FocusOnce() = 0;
};
