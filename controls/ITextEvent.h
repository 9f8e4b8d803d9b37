#pragma once

#include <QString>

// Callbacks of windowless text boxes and drop-down boxes to their owner.
class ITextEvent
{
public:
    virtual void OnRepaint() {}
    virtual void OnTextChanged(int id, QString text) {}
    virtual void OnTextFocus(int id) {}
    virtual void OnTextFocusUpdate(int id) {}

protected:
    ~ITextEvent() = default;
};
