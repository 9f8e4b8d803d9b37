/*
 * Serves command connections from inside the caller's own loop, without a thread or a blocking
 * wait. Each Poll first advances the connections it already holds, then accepts new ones; both
 * paths go through Read, which gathers a block across calls and, once it is whole, runs the
 * handler and replies. A connection carries one command and is dropped after the answer. The
 * handler runs while connections_ is being worked on, so it must not call Poll itself.
 */
#include "command/SdkCommandServer.h"

#include "command/LoopbackPeer.h"
#include "common/TraceSink.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

UniqueFd SdkCommandServer::CreateCommandListenSocket(int port, int& boundPort)
{
    boundPort = 0;
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.Valid())
        return {};
    int one = 1;
    // Lets a port whose earlier connections linger in TIME_WAIT be bound again; a live listener still
    // refuses the bind.
    ::setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Only EADDRINUSE moves on to the next port: asked for 5000 with 5000 and 5001 taken,
    // boundPort becomes 5002. On failure it stays 0.
    for (;; ++port) {
        if (port <= 0 || port > 65535)
            return {};
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
            break;
        if (errno != EADDRINUSE) {
            vtrace("bind failed with error: %ld\n", static_cast<long>(errno));
            return {};
        }
    }
    if (::listen(fd.Get(), static_cast<int>(kMaxConnections)) != 0) {
        vtrace("listen failed with error: %ld\n", static_cast<long>(errno));
        return {};
    }
    ::setsockopt(fd.Get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    boundPort = port;
    return fd;
}

namespace {
bool IsLoopbackPeer(const sockaddr_in& peer)
{
    return peer.sin_family == AF_INET && (ntohl(peer.sin_addr.s_addr) >> 24) == 127;
}
}

SdkCommandServer::SdkCommandServer(int listenFd, SdkCommandHandler& handler) : listenFd_(listenFd), handler_(handler)
{
    // One entry more than the connections, for the listening socket at index 0.
    pollFds_.reserve(kMaxConnections + 1);
}

void SdkCommandServer::Poll()
{
    // Runs after every packet: the poll list is kept, so no allocation happens here.
    std::vector<pollfd>& fds = pollFds_;
    fds.clear();
    fds.push_back({listenFd_, POLLIN, 0});
    for (const auto& c : connections_)
        fds.push_back({c.fd.Get(), POLLIN, 0});
    if (::poll(fds.data(), fds.size(), 0) < 0)
        return;
    const auto now = Clock::now();
    // Connections first: a block that has arrived is answered before new connections are taken.
    size_t kept = 0;
    // fds[i + 1] belongs to connections_[i], so the list must not change before this loop.
    // Survivors move down in order: if the second of three finishes, the third goes to slot 1 and
    // kept ends at 2.
    for (size_t i = 0; i < connections_.size(); ++i) {
        Connection& c = connections_[i];
        bool open = true;
        if (fds[i + 1].revents != 0)
            open = Read(c);
        // Checked after Read, so a block completed in this pass is answered even when its time has
        // just run out.
        if (open && now >= c.deadline) {
            vtrace("command connection timed out\n");
            open = false;
        }
        if (open) {
            if (kept != i)
                connections_[kept] = std::move(c);
            ++kept;
        }
    }
    connections_.resize(kept);
    if (fds[0].revents & POLLIN)
        AcceptWaiting();
}

void SdkCommandServer::AcceptWaiting()
{
    // Ends when accept4 has nothing more to give, which needs a non-blocking listening socket; a
    // blocking one would stall the session here.
    for (;;) {
        sockaddr_in peer{};
        socklen_t peerLen = sizeof peer;
        UniqueFd conn(::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &peerLen, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!conn.Valid()) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                vtrace("%d\n", errno);
            return;
        }
        if (!IsLoopbackPeer(peer))
            continue;
        sockaddr_in local{};
        socklen_t localLen = sizeof local;
        uid_t owner = static_cast<uid_t>(-1);
        // The local end is needed too, because the owner is looked up by the address pair. An
        // owner still at -1 means that no socket was found.
        if (::getsockname(conn.Get(), reinterpret_cast<sockaddr*>(&local), &localLen) != 0 ||
            !LoopbackPeer::OwnerUid(peer, local, owner) || owner != ::geteuid()) {
            vtrace("command connection of uid %ld refused: not this program's account\n",
                   owner == static_cast<uid_t>(-1) ? -1L : static_cast<long>(owner));
            continue;
        }
        if (connections_.size() >= kMaxConnections) {
            // The oldest has had the longest to send its block; the newest may be the host's own.
            vtrace("too many command connections; the oldest closed\n");
            // The front is the oldest, since new connections are appended and Poll keeps their
            // order.
            connections_.erase(connections_.begin());
        }
        Connection c;
        c.fd = std::move(conn);
        // Set once at accept; later bytes do not extend it.
        c.deadline = Clock::now() + std::chrono::milliseconds(kTimeoutMs);
        if (Read(c))
            connections_.push_back(std::move(c));
    }
}

bool SdkCommandServer::Read(Connection& c)
{
    auto* data = reinterpret_cast<char*>(&c.block);
    // got survives between Polls: after 100 of the 268 bytes, the next recv asks for the remaining
    // 168.
    while (c.got < sizeof c.block) {
        const ssize_t n = ::recv(c.fd.Get(), data + c.got, sizeof c.block - c.got, 0);
        if (n > 0) {
            c.got += static_cast<size_t>(n);
            continue;
        }
        if (n == 0) {
            vtrace("Connection closed\n");
            return false;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            vtrace("recv failed: %d\n", errno);
            return false;
        }
        return true;  // the rest later
    }
    // The sender may have filled all 256 bytes, so the end is forced before the handler reads path
    // as a string.
    c.block.path[sizeof c.block.path - 1] = '\0';
    int32_t reply = handler_.OnSdkCommand(c.block);
    [[maybe_unused]] ssize_t n = ::send(c.fd.Get(), &reply, sizeof reply, MSG_NOSIGNAL);
    return false;
}
