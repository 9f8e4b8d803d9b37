#pragma once
#include "command/SdkCommand.h"

// The export side of the command channel: one connection per command to 127.0.0.1:port.
class SdkCommandClient {
public:
    static constexpr int kTimeoutMs = 1000;
    // The session's int32 reply, or -1 when the exchange fails or no whole reply arrives in time.
    static int SendSessionCommand(int port, const SdkCommand& block);
};
