#pragma once

// Callbacks of the windowless item list to its drop-down box.
class IListEvent
{
public:
    virtual void OnRepaint() {}
    virtual void OnListSelect(int index) {}

protected:
    ~IListEvent() = default;
};
