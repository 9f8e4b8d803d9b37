#pragma once
// The frames of the other cameras (the assistant camera): a pending snapshot is turned and
// saved, and the frame goes to the frame sink. Library threads, through the host port.
#include "HostPort.h"
#include "ov.h"

class AssistFrames
{
public:
    static void Process(HostPort &hostPort, CamDevice device, CamImage frame);
};
