// The frame switch of the device interface, as the annotation layers use it.
#pragma once

#include "IFrameSwitch.h"
#include "OvInterface.h"

class OvFrameSwitch : public IFrameSwitch
{
public:
    explicit OvFrameSwitch(OvInterface &device) : m_device(device) {}
    void SetFrameProcessingOn(bool on) override { m_device.SetFrameProcessingOn(on); }

private:
    OvInterface &m_device;
};
