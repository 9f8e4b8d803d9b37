#pragma once
// The main camera as a camera-library device, with all of its roles.
#include "DeviceLink.h"
#include "UsbCamera.h"
#include "UsbCameraControls.h"
#include "ov.h"

#include <atomic>

class UsbDeviceLink final : public DeviceLink, public UsbCamera, public UsbCameraControls
{
public:
    UsbCamera *Usb() override { return this; }
    UsbCameraControls *Controls() override { return this; }

    bool IsLive() const override { return HasCamera(); }
    int StartPreview(int sizeIndex, int outputType) override;
    int StopPreview() override;

    CamDevice Device() const override { return m_device.load(); }
    void SetDevice(CamDevice device) override { m_device.store(device); }
    bool HasCamera() const override { return Device() != 0; }
    int PausePreview() override;
    int ResumePreview() override;
    int GetState() const override;
    int GetSubtype() const override;
    int GetFrameRate() const override;
    QString DisplayName() const override;
    QString FriendlyName() const override;
    int ResolutionCount(int outputType) const override;
    int ResolutionWidth(int outputType, int index) const override;
    int ResolutionHeight(int outputType, int index) const override;
    bool ResizeResolution(int *width, int *height) const override;

    int GetProcAmp(int id, int query) const override;
    int SetProcAmp(int id, int value) override;
    int GetCameraControl(int id, int query) const override;
    int SetCameraControl(int id, int value, bool automatic) override;
    int FocusOnce() override;

    // A library text of a device (length first); empty when there is none.
    static QString DisplayNameOf(CamDevice device);
    static QString FriendlyNameOf(CamDevice device);
    // The four characters after the first "&pid_" of a display name, else empty.
    static QString PidOf(const QString &displayName);

private:
    std::atomic<CamDevice> m_device{0};
};
