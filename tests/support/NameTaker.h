#pragma once
// Another account making a file of its own at a name of a shared folder the moment a program's
// hidden fresh file for that name (".NAME.<random>.part") appears beside it: a classmate racing a
// program that chose the name as free and publishes its file there a little later. Plain system
// calls in a child process that watches the folder (inotify); needs root.
#include "AccountSwitch.h"
#include "TestTime.h"

#include <QByteArray>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

namespace other_accounts {

class NameTaker {
public:
    // How the race ended for the classmate.
    enum Outcome { Took = 0, TooLate = 1, NothingAppeared = 2, Failed = 3 };

    NameTaker(uid_t account, bool inClass, const std::string &folder, const std::string &name, const QByteArray &bytes)
    {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::_exit(race(account, inClass, folder, name, bytes, ready[1]));
        }
        ::close(ready[1]);
        // Watching before the test lets the program go.
        pollfd watching{ready[0], POLLIN, 0};
        char c = 0;
        m_ready = ::poll(&watching, 1, ScaledMs(30000)) == 1 && ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
    }
    ~NameTaker() { outcome(); }
    NameTaker(const NameTaker &) = delete;
    NameTaker &operator=(const NameTaker &) = delete;

    bool ready() const { return m_ready; }
    // Waits (bounded) for the classmate to end.
    int outcome()
    {
        if (m_pid > 0) {
            int status = 0;
            if (!waitByClock([&] { return ::waitpid(m_pid, &status, WNOHANG) != 0; }, std::chrono::seconds(60))) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
            }
            m_outcome = WIFEXITED(status) ? WEXITSTATUS(status) : Failed;
            m_pid = -1;
        }
        return m_outcome;
    }

private:
    static int race(uid_t account, bool inClass, const std::string &folder, const std::string &name,
                    const QByteArray &bytes, int ready)
    {
        if (!become(account, inClass))
            return Failed;
        const int watch = ::inotify_init1(IN_CLOEXEC);
        if (watch < 0 || ::inotify_add_watch(watch, folder.c_str(), IN_CREATE) < 0)
            return Failed;
        const char go = 'r';
        if (::write(ready, &go, 1) != 1)
            return Failed;
        ::close(ready);
        const std::string hidden = "." + name + ".";
        const std::string target = folder + "/" + name;
        alignas(inotify_event) char events[8192];
        pollfd waiting{watch, POLLIN, 0};
        while (::poll(&waiting, 1, ScaledMs(60000)) == 1) {
            const ssize_t n = ::read(watch, events, sizeof events);
            for (ssize_t at = 0; n > 0 && at < n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(events + at);
                at += ssize_t(sizeof(inotify_event) + e->len);
                if (e->len == 0 || std::string(e->name).rfind(hidden, 0) != 0)
                    continue;
                const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
                if (fd < 0)
                    return errno == EEXIST ? TooLate : Failed;
                const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
                return ::close(fd) == 0 && written ? Took : Failed;
            }
        }
        return NothingAppeared;
    }

    pid_t m_pid = -1;
    bool m_ready = false;
    int m_outcome = Failed;
};

} // namespace other_accounts
