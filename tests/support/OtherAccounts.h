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

#include <gtest/gtest.h>

#include <signal.h>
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

inline void makeFolder(const QString &path, uid_t owner, gid_t group, mode_t mode)
{
    ASSERT_TRUE(QDir().mkpath(path));
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), owner, group), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

} // namespace other_accounts
