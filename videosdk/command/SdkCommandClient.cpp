/*
 * Sends one SdkCommand block over a fresh non-blocking loopback connection and reads back a raw
 * int32. Connect, send and receive are each tried first and wait in poll only when they cannot go
 * on at once. One deadline, fixed before the connect, is shared by all three, so a slow connect
 * leaves less time for the reply.
 */
#include "command/SdkCommandClient.h"

#include "common/TraceSink.h"
#include "common/UniqueFd.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

namespace {
using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point deadline)
{
    // Clamped at 0 because poll takes a negative timeout as an endless wait: 5 ms past the
    // deadline gives 0, an immediate check.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for fd to become ready for events until the deadline.
bool WaitReady(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        int n = ::poll(&p, 1, RemainingMs(deadline));
        // Also true for POLLERR and POLLHUP, which poll reports unasked; the caller's next socket
        // call then gets the error.
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}
}

int SdkCommandClient::SendSessionCommand(int port, const SdkCommand& block)
{
    if (port <= 0 || port > 65535)
        return -1;
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.Valid())
        return -1;
    int one = 1;
    ::setsockopt(fd.Get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    const auto deadline = Clock::now() + std::chrono::milliseconds(kTimeoutMs);
    if (::connect(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        int err = errno;
        int soError = 0;
        socklen_t len = sizeof soError;
        // EINPROGRESS is the normal answer of a non-blocking connect. Writable then means
        // finished, not successful, so SO_ERROR is asked for the result.
        if (err != EINPROGRESS || !WaitReady(fd.Get(), POLLOUT, deadline) ||
            ::getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &soError, &len) != 0 || soError != 0) {
            vtrace("Unable to connect to server: %ld\n", static_cast<long>(soError ? soError : err));
            return -1;
        }
    }

    const char* out = reinterpret_cast<const char*>(&block);
    size_t sent = 0;
    while (sent < sizeof block) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error; SIGPIPE would by default end the
        // host process.
        ssize_t n = ::send(fd.Get(), out + sent, sizeof block - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!WaitReady(fd.Get(), POLLOUT, deadline)) {
                vtrace("sendto failed with error: %d\n", ETIMEDOUT);
                return -1;
            }
        } else {
            vtrace("sendto failed with error: %d\n", errno);
            return -1;
        }
    }

    int32_t reply = 0;
    char* in = reinterpret_cast<char*>(&reply);
    size_t got = 0;
    while (got < sizeof reply) {
        ssize_t n = ::recv(fd.Get(), in + got, sizeof reply - got, 0);
        if (n > 0) {
            got += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!WaitReady(fd.Get(), POLLIN, deadline)) {
                vtrace("recv failed with error: %d\n", ETIMEDOUT);
                return -1;
            }
        } else {
            // Closed without a whole reply: the command was not carried out.
            vtrace("recv failed with error: %d\n", n == 0 ? 0 : errno);
            return -1;
        }
    }
    // A session reply of -1 looks to the caller like a failed exchange.
    return reply;
}
