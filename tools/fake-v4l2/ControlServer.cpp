/*
 * Answers one command line per connection on a Unix stream socket, from a thread of its own. The
 * constructor binds the socket and starts the thread, run() takes clients one after another, and
 * serve() reads a line, hands it to the handler and sends the answer back. The handler therefore
 * runs on this thread, one call at a time.
 */
#include "ControlServer.h"

#include "RealCalls.h"

#include <cstring>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace fakev4l2 {

ControlServer::ControlServer(std::string path, Handler handler) : m_path(std::move(path)), m_handler(std::move(handler))
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path has to hold the closing zero too, so a path of exactly its size is refused; no
    // thread starts then.
    if (m_path.size() >= sizeof addr.sun_path)
        return;
    std::strcpy(addr.sun_path, m_path.c_str());
    ::unlink(m_path.c_str());
    m_listen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        ::listen(m_listen, 8) != 0) {
        if (m_listen >= 0)
            closeMade(m_listen);
        m_listen = -1;
        return;
    }
    m_thread = std::thread(&ControlServer::run, this);
}

ControlServer::~ControlServer()
{
    // Set before the join, since run() looks at it between clients; the socket closes only once
    // the thread has ended.
    m_stop.store(true);
    if (m_thread.joinable())
        m_thread.join();
    if (m_listen >= 0) {
        closeMade(m_listen);
        ::unlink(m_path.c_str());
    }
}

void ControlServer::run()
{
    prctl(PR_SET_NAME, "fake-v4l2-ctl"); // see FakeDevices::clock
    while (!m_stop.load()) {
        pollfd p{m_listen, POLLIN, 0};
        if (RealCalls::get().poll(&p, 1, 200) <= 0) // bounded, so a stop is seen
            continue;
        const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        serve(client);
        closeMade(client);
    }
}

void ControlServer::serve(int client)
{
    std::string line;
    char buf[256];
    // A line without a newline is taken at end of input or from 4096 bytes on.
    while (line.find('\n') == std::string::npos && line.size() < 4096) {
        pollfd p{client, POLLIN, 0};
        if (RealCalls::get().poll(&p, 1, 2000) <= 0)
            return;
        const ssize_t n = RealCalls::get().read(client, buf, sizeof buf);
        if (n <= 0)
            break;
        line.append(buf, size_t(n));
    }
    line = line.substr(0, line.find('\n'));
    const std::string reply = m_handler(line) + "\n";
    ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
}

} // namespace fakev4l2
