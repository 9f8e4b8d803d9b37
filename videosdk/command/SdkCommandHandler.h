#pragma once
#include "command/SdkCommand.h"

// Carries out one command on the session thread and gives its reply.
class SdkCommandHandler {
public:
    virtual ~SdkCommandHandler() = default;
    virtual int OnSdkCommand(const SdkCommand& block) = 0;
};
