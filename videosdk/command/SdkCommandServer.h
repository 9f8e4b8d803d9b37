#pragma once
#include "command/SdkCommand.h"
#include "command/SdkCommandHandler.h"
#include "common/UniqueFd.h"

#include <chrono>
#include <poll.h>
#include <vector>

// The session side of the command channel. Listens on the loopback address only and takes only whole
// blocks from loopback peers of the host's own account. Never waits: each Poll takes what has arrived,
// so a client that sends slowly or not at all cannot hold up the session's pictures.
class SdkCommandServer {
public:
    // How long a connection may take to send its block.
    static constexpr int kTimeoutMs = 1000;
    // Connections read at once; a further one closes the oldest.
    static constexpr size_t kMaxConnections = 8;

    // A listening socket on 127.0.0.1 at port or, while ports are in use, the next one; boundPort gets
    // the port taken. Invalid when no port up to 65535 can be bound.
    static UniqueFd CreateCommandListenSocket(int port, int& boundPort);

    SdkCommandServer(int listenFd, SdkCommandHandler& handler);
    SdkCommandServer(const SdkCommandServer&) = delete;
    SdkCommandServer& operator=(const SdkCommandServer&) = delete;

    // Accepts waiting connections, reads what each has sent, carries out every whole block and answers it.
    // A connection that has not sent its whole block in time, or a peer outside the loopback network or of
    // another account, is closed unanswered.
    void Poll();

private:
    using Clock = std::chrono::steady_clock;
    struct Connection {
        UniqueFd fd;
        SdkCommand block{};
        size_t got = 0;
        Clock::time_point deadline;
    };

    void AcceptWaiting();
    // False when the connection is finished (answered, closed by its peer or failed).
    bool Read(Connection& connection);

    int listenFd_;
    SdkCommandHandler& handler_;
    std::vector<Connection> connections_;
    std::vector<pollfd> pollFds_;
};
