/*
 * Opens a loopback listening socket and serves one command per connection: accept, check the peer,
 * read one fixed-size block, call the handler, send its reply. The handler runs on the calling
 * thread, which may also be held up while the block arrives. No state is kept between calls, and
 * UniqueFd closes the sockets on every return path.
 */
#include "sdkcommandserver.h"

#include "tracesink.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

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
    for (;; ++port) {
        // Catches a bad starting port as well as the search running out: with 65535 in use, the
        // next try is 65536 and ends here.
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
    if (::listen(fd.Get(), 1) != 0) {
        vtrace("listen failed with error: %ld\n", static_cast<long>(errno));
        return {};
    }
    ::setsockopt(fd.Get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Set only once listening has succeeded, so after a failure the caller sees 0.
    boundPort = port;
    return fd;
}

namespace {
bool IsLoopbackPeer(const sockaddr_in& peer)
{
    return peer.sin_family == AF_INET && (ntohl(peer.sin_addr.s_addr) >> 24) == 127;
}

// Reads exactly size bytes before the deadline.
bool ReadWhole(int fd, char* data, size_t size, std::chrono::steady_clock::time_point deadline)
{
    size_t got = 0;
    // TCP may deliver the block in pieces. The deadline is fixed for the whole block, so each new
    // piece does not restart the time.
    while (got < size) {
        ssize_t n = ::recv(fd, data + got, size - got, 0);
        if (n > 0) {
            got += static_cast<size_t>(n);
            continue;
        }
        if (n == 0) {
            vtrace("Connection closed\n");
            return false;
        }
        if (errno != EAGAIN && errno != EINTR) {
            vtrace("recv failed: %d\n", errno);
            return false;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Also keeps a negative time-out from poll, which would wait without limit.
        if (left.count() <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR)
            return false;
    }
    return true;
}
}

void SdkCommandServer::CommandServerHandler(int listenFd, SdkCommandHandler& handler)
{
    sockaddr_in peer{};
    socklen_t peerLen = sizeof peer;
    UniqueFd conn(::accept4(listenFd, reinterpret_cast<sockaddr*>(&peer), &peerLen, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!conn.Valid()) {
        // The listening socket does not block, so EAGAIN only means that no connection is waiting.
        if (errno != EAGAIN)
            vtrace("%d\n", errno);
        return;
    }
    if (!IsLoopbackPeer(peer))
        return;

    SdkCommand block;
    std::memset(&block, 0, sizeof block);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
    if (!ReadWhole(conn.Get(), reinterpret_cast<char*>(&block), sizeof block, deadline))
        return;
    // The peer may have filled the whole field, so the text is ended here before the handler reads
    // it.
    block.path[sizeof block.path - 1] = '\0';

    int32_t reply = handler.OnSdkCommand(block);
    // Without MSG_NOSIGNAL a peer that has already closed would raise SIGPIPE, which by default
    // ends the process.
    [[maybe_unused]] ssize_t n = ::send(conn.Get(), &reply, sizeof reply, MSG_NOSIGNAL);
}
