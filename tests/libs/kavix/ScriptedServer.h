/*
 * Listens on a loopback port and gives each accepted connection its own thread, which reads one
 * request and passes its path and body to the test's handler. The handler writes the raw answer to
 * the socket itself, and the connection closes when it returns. Handlers can therefore run at the
 * same time and must guard whatever they share. One stop flag ends the accept loop and cuts pauses
 * short, and the destructor then joins every thread, so a handler that loops has to watch pause or
 * stopping.
 */
#pragma once
// A loopback HTTP peer that answers each request with whatever a test writes:
// malformed answers, endless small streams, silence. Plain POSIX and
// std::thread, so the thread sanitizer sees all of it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class ScriptedServer {
public:
    // (connection, request path, request body); the connection closes when it returns.
    using Handler = std::function<void(ScriptedServer &server, int fd, const std::string &path, const std::string &body)>;

    explicit ScriptedServer(Handler handler) : m_handler(std::move(handler))
    {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is left at zero, so the kernel picks a free one; getsockname below reads back
        // which.
        bind(m_listen, reinterpret_cast<sockaddr *>(&address), sizeof address);
        listen(m_listen, 16);
        socklen_t length = sizeof address;
        getsockname(m_listen, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        // Started last, since the loop uses the listening socket at once and the members declared
        // after m_acceptor, which are all constructed by now.
        m_acceptor = std::thread([this] { acceptLoop(); });
    }

    ~ScriptedServer()
    {
        m_stop.store(true);
        // The acceptor is joined first so that no new connection thread can be added while the
        // list is walked, and the listening socket is closed only when nothing polls it.
        m_acceptor.join();
        std::lock_guard lock(m_mutex);
        for (std::thread &t : m_connections)
            t.join();
        close(m_listen);
    }

    int port() const { return m_port; }
    bool stopping() const { return m_stop.load(); }
    int requests() const { return m_requests.load(); }

    // Repeats send until all data is out, as one call may take only part of it. MSG_NOSIGNAL turns
    // a closed peer into a false result instead of a SIGPIPE that would kill the test process.
    static bool writeAll(int fd, std::string_view data)
    {
        while (!data.empty()) {
            const ssize_t sent = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            data.remove_prefix(size_t(sent));
        }
        return true;
    }

    // Sleeps in slices so a stopping server ends its connections at once.
    bool pause(std::chrono::milliseconds span) const
    {
        const auto until = std::chrono::steady_clock::now() + span;
        while (!stopping() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return !stopping();
    }

private:
    void acceptLoop()
    {
        while (!m_stop.load()) {
            pollfd fd{m_listen, POLLIN, 0};
            // The 20 ms limit lets the loop look at the stop flag even when nobody connects.
            if (poll(&fd, 1, 20) <= 0)
                continue;
            const int client = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            std::lock_guard lock(m_mutex);
            // Finished threads stay in the list until the destructor joins them.
            m_connections.emplace_back([this, client] { serve(client); });
        }
    }

    void serve(int fd)
    {
        timeval timeout{2, 0};
        // Limits each recv to two seconds, so a silent client cannot hold this thread, and with it
        // the destructor, for good.
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        std::string in;
        char buffer[4096];
        size_t headEnd;
        // Reads until the blank line that ends the head, giving up at 64 KiB. Without a complete
        // head the handler is not called and the connection closes unanswered.
        while ((headEnd = in.find("\r\n\r\n")) == std::string::npos && in.size() < 65536) {
            const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            in.append(buffer, size_t(got));
        }
        if (headEnd != std::string::npos) {
            size_t length = 0;
            const size_t at = in.find("Content-Length: ");
            // The header counts only inside the head, not in the body, and must be spelled exactly
            // so; 16 is the length of its name, colon and space. Without it the length stays 0.
            if (at != std::string::npos && at < headEnd)
                length = std::stoul(in.substr(at + 16));
            // The 4 covers the blank line's bytes: a head ending at 40 with length 5 needs 49
            // bytes. If the client stops early, the handler gets the shorter body.
            while (in.size() < headEnd + 4 + length) {
                const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                in.append(buffer, size_t(got));
            }
            const size_t space = in.find(' ');
            // Takes the text between the first two spaces: in "GET /stream HTTP/1.1" they are at 3
            // and 11, giving the 7 characters "/stream". A query string would stay in the path.
            const std::string path = in.substr(space + 1, in.find(' ', space + 1) - space - 1);
            ++m_requests;
            m_handler(*this, fd, path, in.substr(headEnd + 4));
        }
        close(fd);
    }

    Handler m_handler;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<std::thread> m_connections;
};
