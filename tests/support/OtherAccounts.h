#pragma once
// What a test does as the teacher or the student (AccountSwitch.h): plain system calls in a child
// process, a helper program, and folders of theirs. Needs root.
#include "AccountSwitch.h"
#include "TestTime.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace other_accounts {

// Runs act (plain system calls only) in a child process as the account; its exit status.
template <class Act>
int asAccount(uid_t account, bool inClass, Act act)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!become(account, inClass))
            ::_exit(100);
        ::_exit(act());
    }
    int status = -1;
    if (!waitByClock([&] { return ::waitpid(pid, &status, WNOHANG) != 0; }, std::chrono::seconds(30))) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A helper program in env; its output, or "(overran)" when it did not end within the bound.
inline QString runHelper(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                         int boundMs = 60000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(ScaledMs(boundMs))) {
        p.kill();
        p.waitForFinished(5000);
        return "(overran)";
    }
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << args.join(' ').toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A helper program run as the account (AccountSwitch.h), its journal and home under state.
inline QString runAs(uid_t account, bool inClass, const QString &state, const QString &program,
                     const QStringList &args, int boundMs = 60000)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("OV_CHILD_UID", QString::number(account));
    if (inClass)
        env.insert("OV_CHILD_CLASS", "1");
    env.insert("XDG_STATE_HOME", state);
    env.insert("HOME", state);
    return runHelper(program, args, env, boundMs);
}

// Another account swapping two names of a folder (renameat2 with RENAME_EXCHANGE) back and forth
// as fast as it can while this lives: a classmate racing a program's check of a name against its
// use of that name. Plain system calls in a child process; needs root.
class NameSwapper {
public:
    NameSwapper(uid_t account, bool inClass, const std::string &folder, const std::string &a, const std::string &b)
    {
        m_swaps = static_cast<std::atomic<long> *>(
            ::mmap(nullptr, sizeof(std::atomic<long>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        int stop[2];
        if (m_swaps == MAP_FAILED || ::pipe2(stop, O_CLOEXEC) != 0) {
            m_swaps = nullptr;
            return;
        }
        new (m_swaps) std::atomic<long>(0);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(stop[1]);
            const int dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY);
            if (!become(account, inClass) || dir < 0)
                ::_exit(100);
            // Until the test lets go (the pipe's end closes), or a bound should it never.
            pollfd ended{stop[0], POLLIN, 0};
            for (long turn = 0; turn < 2000000000L; ++turn) {
                if (::renameat2(dir, a.c_str(), dir, b.c_str(), RENAME_EXCHANGE) == 0)
                    m_swaps->fetch_add(1);
                if (turn % 64 == 0 && ::poll(&ended, 1, 0) != 0)
                    break;
            }
            ::_exit(0);
        }
        ::close(stop[0]);
        m_stop = stop[1];
    }
    ~NameSwapper()
    {
        if (m_stop >= 0)
            ::close(m_stop);
        if (m_pid > 0) {
            int status = 0;
            if (!waitByClock([&] { return ::waitpid(m_pid, &status, WNOHANG) != 0; }, std::chrono::seconds(30))) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
            }
        }
        if (m_swaps)
            ::munmap(m_swaps, sizeof(std::atomic<long>));
    }
    NameSwapper(const NameSwapper &) = delete;
    NameSwapper &operator=(const NameSwapper &) = delete;

    // How many times the two names were swapped so far.
    long swaps() const { return m_swaps ? m_swaps->load() : 0; }

private:
    std::atomic<long> *m_swaps = nullptr;
    pid_t m_pid = -1;
    int m_stop = -1;
};

inline void makeFolder(const QString &path, uid_t owner, gid_t group, mode_t mode)
{
    ASSERT_TRUE(QDir().mkpath(path));
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), owner, group), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// In a fresh folder every account may pass through: the teacher's private state folder (the
// journal and log of the teacher's helpers) and a folder the class shares, the administrator's
// in the class group, of shareMode (2770: files take the class group; 3770: and stay their
// owner's).
struct ClassFolders {
    explicit ClassFolders(mode_t shareMode) { make(shareMode); }
    QString at(const QString &name) const { return QDir(base.path()).filePath(name); }

    QTemporaryDir base;
    const QString state = at(QStringLiteral("teacher-state"));
    const QString share = at(QStringLiteral("share"));

private:
    void make(mode_t shareMode) const
    {
        ASSERT_EQ(::chmod(QFile::encodeName(base.path()).constData(), 0755), 0);
        makeFolder(state, kTeacher, kTeacher, 0700);
        makeFolder(share, 0, kClass, shareMode);
    }
};

} // namespace other_accounts
