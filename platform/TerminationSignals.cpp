/*
 * A signal handler may do very little, so it just writes the signal number into one end of a
 * socket pair. A notifier on the other end wakes the event loop, where readSignal empties the
 * socket and runs the callback as ordinary code.
 */
#include "TerminationSignals.h"

#include <QSocketNotifier>
#include <QtDebug>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The handler's sole link to the object; -1 means that none is active.
std::atomic<int> writeFd{-1};
struct sigaction previousInt;
struct sigaction previousTerm;

void onSignal(int signal)
{
    // write may change errno under the code that the signal interrupted.
    const int saved = errno;
    const int fd = writeFd.load();
    if (fd >= 0) {
        const char byte = static_cast<char>(signal);
        [[maybe_unused]] ssize_t n = ::write(fd, &byte, 1);
    }
    errno = saved;
}
}

TerminationSignals::TerminationSignals(std::function<void()> callback, QObject *parent)
    : QObject(parent), m_onSignal(std::move(callback))
{
    if (writeFd.load() >= 0) {
        qWarning("termination signals: already handled elsewhere");
        return;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_fds) != 0) {
        qWarning("termination signals: socketpair failed");
        return;
    }
    ::fcntl(m_fds[0], F_SETFL, O_NONBLOCK);
    ::fcntl(m_fds[1], F_SETFL, O_NONBLOCK);
    m_notifier = std::make_unique<QSocketNotifier>(m_fds[1], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    // Set before the handlers go in, so that the first signal already has somewhere to go.
    writeFd.store(m_fds[0]);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &previousInt);
    ::sigaction(SIGTERM, &action, &previousTerm);
    m_active = true;
}

TerminationSignals::~TerminationSignals()
{
    if (m_active) {
        ::sigaction(SIGINT, &previousInt, nullptr);
        ::sigaction(SIGTERM, &previousTerm, nullptr);
        writeFd.store(-1);
    }
    // The notifier must go before the descriptor it watches is closed.
    m_notifier.reset();
    for (int fd : m_fds)
        if (fd >= 0)
            ::close(fd);
}

void TerminationSignals::readSignal()
{
    char buffer[16];
    bool received = false;
    // The socket does not block, so this ends once it is empty; signals that arrived together
    // become one callback.
    while (::read(m_fds[1], buffer, sizeof buffer) > 0)
        received = true;
    if (received && m_onSignal)
        m_onSignal();
}
