/*
 * Checks who gets the lock file in a folder, and what becomes of it when its holder goes or is
 * already dead. Two objects in one process stand for two copies of the program, and the files are
 * real ones in temporary folders. The choice of the folder is tested apart, through
 * ChooseLockFolder, and lastResult tells a lock held by another from a folder that can't be used.
 */
#include "SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(SingleInstance, OneHolderAtATime)
{
    QTemporaryDir dir;
    {
        SingleInstance first(QStringLiteral("Lumaro.exe"), dir.path());
        ASSERT_TRUE(first.tryAcquire());
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Lumaro.exe.lock"))));
        SingleInstance second(QStringLiteral("Lumaro.exe"), dir.path());
        EXPECT_FALSE(second.tryAcquire());
        // Another name is another program.
        SingleInstance other(QStringLiteral("Other.exe"), dir.path());
        EXPECT_TRUE(other.tryAcquire());
    }
    // Released when the holder goes.
    SingleInstance again(QStringLiteral("Lumaro.exe"), dir.path());
    EXPECT_TRUE(again.tryAcquire());
}

TEST(SingleInstance, TakesOverTheLockOfADeadProcess)
{
    QTemporaryDir dir;
    // The pid of a process that has ended.
    QProcess process;
    process.start(QStringLiteral("/bin/true"));
    ASSERT_TRUE(process.waitForStarted(5000));
    // Taken while the process counts as running: QProcess answers 0 once it has finished.
    const qint64 deadPid = process.processId();
    // The wait also reaps the child; until then its pid would still exist as a zombie.
    ASSERT_TRUE(process.waitForFinished(5000));

    QFile lock(dir.filePath(QStringLiteral("Lumaro.exe.lock")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // Pid, program name and host name, a line each, as QLockFile begins its files. The host must
    // be this machine, since a pid says nothing about a process elsewhere.
    lock.write(QByteArray::number(deadPid) + "\nLumaro\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();

    SingleInstance next(QStringLiteral("Lumaro.exe"), dir.path());
    EXPECT_TRUE(next.tryAcquire());
}

// A folder that another account made or can write to never holds the lock: the lock goes to
// the user's own private folder, or is not made at all.
TEST(SingleInstance, LockNeverInAFolderOthersControl)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting a folder owned by another account needs root";
    QTemporaryDir dir;
    const uid_t other = 4242;
    // mkpath makes folders through the umask, so chmod sets the exact mode. Only the last folder
    // of a nested name gets the mode and owner: for "cache2/Lumaro", cache2 stays this user's.
    auto folder = [&](const QString &name, mode_t mode, uid_t owner) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        EXPECT_EQ(::chown(QFile::encodeName(path).constData(), owner, owner), 0);
        return path;
    };
    const QString mine = folder("mine", 0700, ::geteuid());
    // Private by its mode but with the wrong owner; "open" is the reverse, this user's own but
    // writable by all.
    const QString planted = folder("planted", 0700, other);
    const QString open = folder("open", 01777, ::geteuid());
    // The link leads to a folder that passes by itself, so only the link can be the reason for a
    // refusal.
    const QString link = dir.filePath("link");
    ASSERT_TRUE(QFile::link(mine, link));
    // Not made here: ChooseLockFolder has to create it, and the checks after the loop look at the
    // result.
    const QString fresh = dir.filePath("cache/Lumaro");
    const QString plantedFallback = folder("cache2/Lumaro", 0700, other);

    struct Case { const char *name; QString runtime, fallback, expected; };
    const Case cases[] = {
        {"private runtime folder", mine, fresh, mine},
        {"no runtime folder", QString(), fresh, fresh},
        {"runtime folder of another account", planted, fresh, fresh},
        {"world-writable runtime folder", open, fresh, fresh},
        {"runtime folder is a link", link, fresh, fresh},
        {"fallback of another account", planted, plantedFallback, QString()},
        {"fallback is a link", QString(), link, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SingleInstance::ChooseLockFolder(c.runtime, c.fallback), c.expected);
    }
    struct stat st;
    // lstat looks at the name itself and doesn't follow a link that might stand there.
    ASSERT_EQ(::lstat(QFile::encodeName(fresh).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

// With nowhere safe to lock, the start is refused, not mistaken for a running copy.
TEST(SingleInstance, NoFolderIsAFailureNotARunningCopy)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The path leads through a plain file, so the folder can't be made even by root, whom missing
    // permissions would not stop.
    SingleInstance instance(QStringLiteral("Lumaro.exe"), dir.filePath(QStringLiteral("file/inside")));
    EXPECT_FALSE(instance.tryAcquire());
    EXPECT_EQ(instance.lastResult(), SingleInstance::Acquire::Failed);

    SingleInstance first(QStringLiteral("Lumaro.exe"), dir.path());
    ASSERT_TRUE(first.tryAcquire());
    SingleInstance second(QStringLiteral("Lumaro.exe"), dir.path());
    EXPECT_FALSE(second.tryAcquire());
    EXPECT_EQ(second.lastResult(), SingleInstance::Acquire::Running);
}

} // namespace
