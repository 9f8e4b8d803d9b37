#pragma once

// Callbacks of windowless sliders to their owner.
class ISliderEvent
{
public:
    virtual void OnRepaint() {}
    virtual void OnSliderRelease() {}

protected:
    ~ISliderEvent() = default;
};
