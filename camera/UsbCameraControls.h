#pragma once
// A USB camera's picture controls: proc-amp values, camera controls and one-shot focus.
// `query` reads 1 minimum, 2 maximum, 4 current value.
class UsbCameraControls
{
public:
    virtual ~UsbCameraControls() = default;

    virtual int GetProcAmp(int id, int query) const = 0;
    virtual int SetProcAmp(int id, int value) = 0;
    virtual int GetCameraControl(int id, int query) const = 0;
    virtual int SetCameraControl(int id, int value, bool automatic) = 0;
    virtual int FocusOnce() = 0;
};
