#pragma once
#include "sdkcommand.h"
#include "uniquefd.h"

// Carries out one command on the session thread and gives its reply.
class SdkCommandHandler {
public:
    virtual ~SdkCommandHandler() = default;
    virtual int OnSdkCommand(const SdkCommand& block) = 0;
};

// The session side of the command channel. Listens on the loopback address only and takes only whole
// blocks from loopback peers.
class SdkCommandServer {
public:
    static constexpr int kTimeoutMs = 1000;

    // A listening socket on 127.0.0.1 at port or, while ports are in use, the next one; boundPort gets
    // the port taken. Invalid when no port up to 65535 can be bound.
    static UniqueFd CreateCommandListenSocket(int port, int& boundPort);

    // Accepts one connection, reads one whole block within the time-out, lets handler carry it out and
    // answers. A short block, or a peer outside the loopback network, is closed unanswered.
    static void CommandServerHandler(int listenFd, SdkCommandHandler& handler);
};
