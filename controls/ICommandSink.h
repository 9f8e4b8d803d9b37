#pragma once

// Receiver of the commands that pop-up panels send straight to their page.
class ICommandSink
{
public:
    virtual void HandleBtnInd(int nBtID) = 0;

protected:
    ~ICommandSink() = default;
};
