/*
 * Opens a TCP connection to the camera and moves bytes over a non-blocking socket. Sending and
 * receiving try the socket first and go to waitFd only when it would block, which is where
 * cancelling and the time bound take effect. readLine and skip read through the buffer m_in, whose
 * unread bytes lie between m_begin and m_end; readExact empties that buffer before it reads from
 * the socket directly. Bytes that move renew the caller's bound through progress.
 */
#include "KavixConnection.h"

#include "KavixLog.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kavix {

const char *kavixIoName(KavixIo io)
{
    switch (io) {
    case KavixIo::Ok: return "ok";
    case KavixIo::Closed: return "closed by the camera";
    case KavixIo::Timeout: return "no answer in time";
    case KavixIo::Cancelled: return "cancelled";
    case KavixIo::Failed: return "failed";
    case KavixIo::TooLong: return "too long";
    }
    return "?";
}

namespace {
// Without an eventfd the canceller is still seen within this slice.
constexpr int kFallbackSliceMs = 50;

// Waits until the socket has an event, the canceller fires or the bound passes. Cancelling is
// checked before the bound and again after poll, so it wins over a socket that became ready at the
// same time.
KavixIo waitFd(int fd, short events, const KavixCanceller &cancel, const KavixBound &bound)
{
    for (;;) {
        if (cancel.cancelled())
            return KavixIo::Cancelled;
        if (bound.passed())
            return KavixIo::Timeout;
        pollfd fds[2] = {{fd, events, 0}, {cancel.fd(), POLLIN, 0}};
        const nfds_t count = cancel.fd() >= 0 ? 2 : 1;
        // With no eventfd to wake poll, a bound of 2000 ms is waited out in slices of at most 50
        // ms, with a look at the flag between them.
        const int ms = cancel.fd() >= 0 ? bound.remainingMs() : std::min(bound.remainingMs(), kFallbackSliceMs);
        const int ready = poll(fds, count, ms);
        // An interrupted poll is no failure: the loop starts again with the time that is left.
        if (ready < 0 && errno != EINTR)
            return KavixIo::Failed;
        if (cancel.cancelled())
            return KavixIo::Cancelled;
        // An error or hang-up counts as ready too; the socket call that follows finds out which it
        // is.
        if (ready > 0 && fds[0].revents)
            return KavixIo::Ok;
    }
}
} // namespace

// Tries the resolved addresses in order until one connects. They share one bound, which nothing
// renews here, so a timeout or a cancel ends the whole attempt while a refused address only leads
// to the next. out is set only on Ok.
KavixIo KavixConnection::open(const KavixAddress &address, const KavixCanceller &cancel, KavixBound bound,
                              std::unique_ptr<KavixConnection> &out)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type getaddrinfo would list each address once for every type it supports.
    hints.ai_socktype = SOCK_STREAM;
    // No AI_ADDRCONFIG: it hides loopback addresses on a machine whose only network is loopback.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo *list = nullptr;
    const int resolved = getaddrinfo(address.host().c_str(), address.port().c_str(), &hints, &list);
    if (resolved != 0) {
        KavixLog::print("cannot resolve %s: %s", address.host().c_str(), gai_strerror(resolved));
        return KavixIo::Failed;
    }
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(list, &freeaddrinfo);
    KavixIo last = KavixIo::Failed;
    for (addrinfo *ai = list; ai; ai = ai->ai_next) {
        const int fd = socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0)
            continue;
        // Owns fd from here on: each continue or return below closes it through the destructor.
        std::unique_ptr<KavixConnection> connection(new KavixConnection(fd, cancel));
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (connect(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
            if (errno != EINPROGRESS) {
                last = KavixIo::Failed;
                continue;
            }
            last = waitFd(fd, POLLOUT, cancel, bound);
            if (last != KavixIo::Ok) {
                if (last == KavixIo::Cancelled || last == KavixIo::Timeout)
                    return last;
                continue;
            }
            // Writable only means that the connect has ended; SO_ERROR tells whether it succeeded.
            int error = 0;
            socklen_t length = sizeof error;
            if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
                last = KavixIo::Failed;
                continue;
            }
        }
        out = std::move(connection);
        return KavixIo::Ok;
    }
    return last;
}

KavixConnection::~KavixConnection()
{
    close(m_fd);
}

KavixIo KavixConnection::wait(short events, KavixBound &bound)
{
    return waitFd(m_fd, events, m_cancel, bound);
}

// On any result but Ok a part of data may already be sent, and the caller is not told how much.
KavixIo KavixConnection::sendAll(std::string_view data, KavixBound &bound)
{
    while (!data.empty()) {
        // MSG_NOSIGNAL turns a connection closed by the peer into an error return; otherwise
        // SIGPIPE could end the process.
        const ssize_t sent = send(m_fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            data.remove_prefix(size_t(sent));
            bound.progress();
            continue;
        }
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return KavixIo::Failed;
        if (const KavixIo io = wait(POLLOUT, bound); io != KavixIo::Ok)
            return io;
    }
    return KavixIo::Ok;
}

// Makes room and appends what one receive brings. A buffer that stayed full would ask recv for 0
// bytes, and its 0 would read as Closed; readLine and skip avoid this by using up the buffer
// first.
KavixIo KavixConnection::fill(KavixBound &bound)
{
    if (m_begin == m_end)
        m_begin = m_end = 0;
    else if (m_end == m_in.size()) {
        // memmove, because the old and new places of the unread bytes can overlap.
        std::memmove(m_in.data(), m_in.data() + m_begin, buffered());
        m_end -= m_begin;
        m_begin = 0;
    }
    size_t got = 0;
    const KavixIo io = receive(m_in.data() + m_end, m_in.size() - m_end, got, bound);
    m_end += got;
    return io;
}

// Returns after the first bytes, so got may be less than capacity. Data already waiting is taken
// even when the bound has passed, as the bound is checked only in wait.
KavixIo KavixConnection::receive(void *dst, size_t capacity, size_t &got, KavixBound &bound)
{
    got = 0;
    for (;;) {
        const ssize_t n = recv(m_fd, dst, capacity, 0);
        if (n > 0) {
            got = size_t(n);
            bound.progress();
            return KavixIo::Ok;
        }
        // recv gives 0 once the peer has ended its side, provided capacity is not 0.
        if (n == 0)
            return KavixIo::Closed;
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return KavixIo::Failed;
        if (const KavixIo io = wait(POLLIN, bound); io != KavixIo::Ok)
            return io;
    }
}

// Gathers a line over as many fills as it takes and strips "\n" or "\r\n". When the connection
// ends early, line holds the part that came.
KavixIo KavixConnection::readLine(std::string &line, size_t maxLength, KavixBound &bound)
{
    line.clear();
    for (;;) {
        const char *begin = m_in.data() + m_begin;
        const char *newline = static_cast<const char *>(std::memchr(begin, '\n', buffered()));
        if (newline) {
            line.append(begin, newline);
            // Steps past the newline, so the next read starts at the first byte after it.
            m_begin += size_t(newline - begin) + 1;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return line.size() > maxLength ? KavixIo::TooLong : KavixIo::Ok;
        }
        line.append(begin, buffered());
        m_begin = m_end;
        // The extra byte leaves room for a "\r" not yet stripped: with maxLength 10, 11 bytes may
        // still become a valid line, 12 cannot. Stopping here keeps an endless line from growing
        // in memory.
        if (line.size() > maxLength + 1)
            return KavixIo::TooLong;
        if (const KavixIo io = fill(bound); io != KavixIo::Ok)
            return io;
    }
}

KavixIo KavixConnection::readExact(unsigned char *dst, size_t n, KavixBound &bound)
{
    // Buffered bytes came first in the stream and must go out first. If n is still above 0
    // afterwards, the buffer is empty and the socket holds what follows.
    const size_t fromBuffer = std::min(n, buffered());
    std::memcpy(dst, m_in.data() + m_begin, fromBuffer);
    m_begin += fromBuffer;
    dst += fromBuffer;
    n -= fromBuffer;
    // Large bodies go straight from the socket into their place.
    while (n > 0) {
        size_t got = 0;
        // On failure the front of dst is already overwritten.
        if (const KavixIo io = receive(dst, n, got, bound); io != KavixIo::Ok)
            return io;
        dst += got;
        n -= got;
    }
    return KavixIo::Ok;
}

// Drops n bytes by way of the buffer, so what arrives beyond them stays there for the next read.
KavixIo KavixConnection::skip(size_t n, KavixBound &bound)
{
    while (n > 0) {
        if (buffered() == 0) {
            if (const KavixIo io = fill(bound); io != KavixIo::Ok)
                return io;
        }
        const size_t dropped = std::min(n, buffered());
        m_begin += dropped;
        n -= dropped;
    }
    return KavixIo::Ok;
}

} // namespace kavix
