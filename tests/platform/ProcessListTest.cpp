/*
 * Checks how a program is found running by its name, first against a made-up process folder and
 * then against the system's own. The made-up tree fixes which entries match: the file name of the
 * executable link or of the first argument, compared whole. The real case starts a process under a
 * name of its own and follows it from absent to running to ended.
 */
#include "ProcessList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A fake /proc: numbered folders with an exe link and a cmdline.
void addProcess(const QDir &root, const QString &pid, const QString &exe, const QByteArray &cmdline)
{
    root.mkpath(pid);
    // An empty exe leaves the link out, so that only the command line can name the process. The
    // link's target need not exist.
    if (!exe.isEmpty())
        QFile::link(exe, root.filePath(pid + QStringLiteral("/exe")));
    QFile f(root.filePath(pid + QStringLiteral("/cmdline")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cmdline);
}

TEST(ProcessList, FindsProgramsByExecutableOrFirstArgument)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    // The lengths are given because the arguments are separated by NUL bytes, at which a plain C
    // string would end: 6 + 1 + 2 + 1 = 10 here.
    addProcess(root, QStringLiteral("100"), QStringLiteral("/opt/tools/Skevra"), QByteArray("Skevra\0-x\0", 10));
    addProcess(root, QStringLiteral("200"), QString(), QByteArray("/usr/bin/Brenlo\0--help\0", 23));
    // The script is the second argument, so Brenlo.py must not be found.
    addProcess(root, QStringLiteral("300"), QStringLiteral("/usr/bin/python3"), QByteArray("python3\0Brenlo.py\0", 18));
    // A folder whose name is not a number is no process, so Other must not be found.
    addProcess(root, QStringLiteral("self"), QStringLiteral("/usr/bin/Other"), QByteArray("Other\0", 6));

    const struct
    {
        const char *name;
        bool running;
    } cases[] = {{"Skevra", true}, {"Brenlo", true}, {"Brenlo.py", false}, {"Other", false},
                 {"Skev", false}, {"", false}};
    for (const auto &c : cases)
        EXPECT_EQ(ProcessList::IsProgramRunning(QString::fromLatin1(c.name), dir.path()), c.running) << c.name;
}

TEST(ProcessList, SeesARealProcessUntilItEnds)
{
    // A copy of sleep under a name no other process carries.
    QTemporaryDir dir;
    const QString probe = dir.filePath(QStringLiteral("lumaro-probe-%1").arg(QCoreApplication::applicationPid()));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), probe));
    const QString name = QFileInfo(probe).fileName();
    EXPECT_FALSE(ProcessList::IsProgramRunning(name));

    QProcess process;
    process.start(probe, {QStringLiteral("30")});
    ASSERT_TRUE(process.waitForStarted(5000));
    EXPECT_TRUE(ProcessList::IsProgramRunning(name));
    ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
    // Waiting also reaps the killed child; until then it would stay in the process table as a
    // zombie.
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_FALSE(ProcessList::IsProgramRunning(name));
    // The scanning process itself never counts.
    EXPECT_FALSE(ProcessList::IsProgramRunning(QStringLiteral("platform_test")));
}

} // namespace
