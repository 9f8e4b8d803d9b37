#pragma once
// Where the main camera's frames and commands come from. Every link is a frame source; the
// other roles are there only when the link's camera has them: a role's getter is null
// otherwise, and the facade asks the getter instead of calling into a refusal. The USB
// link drives a camera of the camera library; another link can feed the same facade from
// elsewhere.
#include "FrameSource.h"

class CameraCommands;
class UsbCamera;
class UsbCameraControls;

class DeviceLink : public FrameSource
{
public:
    // How the facade treats the link's frames; the USB camera's ways are the defaults.
    struct Capabilities {
        bool pageRotation = true;     // the snapshot page's frames are turned by the view angle
        bool pausedBackground = true; // background removal while paused
        bool deskewOnly = false;      // a deskewed capture is neither cropped nor turned
        bool pushesRecording = false; // recording takes the processed frames, not the device
        bool recordStopNotice = true; // a stopped recording says where its file went
    };

    virtual Capabilities GetCapabilities() const { return {}; }

    // A camera-library device: enumerated devices, buttons, presets, its own size table.
    virtual UsbCamera *Usb() { return nullptr; }
    // Picture controls (brightness, exposure, focus); a preview's first frame then
    // schedules autofocus.
    virtual UsbCameraControls *Controls() { return nullptr; }
    // Settings the camera takes as commands, its size table among them.
    virtual CameraCommands *Commands() { return nullptr; }
};
