#pragma once
// The main camera as a camera-library device. The handle is read on frame threads.
#include "DeviceLink.h"
#include "ov.h"

#include <atomic>

class UsbDeviceLink final : public DeviceLink
{
public:
    CamDevice Device() const { return m_device.load(); }
    void SetDevice(CamDevice device) { m_device.store(device); }

    bool HasCamera() const override { return Device() != 0; }
    int StartPreview(int sizeIndex, int outputType) override;
    int StopPreview() override;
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
