#pragma once
// A link with no camera behind it: no frames, never a picture, no roles. The device interface
// over it answers as it does for a program whose camera is not there, and enumerates nothing,
// whatever cameras the machine has.
#include "DeviceLink.h"

class NoCameraLink final : public DeviceLink
{
public:
    bool IsLive() const override { return false; }
    int StartPreview(int, int) override { return -1; }
    int StopPreview() override { return 0; }
};
