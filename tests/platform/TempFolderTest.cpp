// Scratch folders left by crashed copies of the program are removed at the next start; those of
// a living copy, of another account, links and other names stay.
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The pid of a process that has ended.
qint64 deadPid()
{
    QProcess p;
    p.start(QStringLiteral("true"), {});
    p.waitForFinished(10000);
    return p.processId() > 0 ? p.processId() : 999999;
}

// A lock as a copy of the program leaves it, with its owner's pid.
void writeLock(const QString &folder, qint64 pid)
{
    QTemporaryDir scratch;
    // QLockFile writes the model itself, so the lines after the pid fit this machine and program.
    // The model stays locked while it is read, because its destructor removes the file.
    QLockFile model(scratch.filePath(QStringLiteral("model.lock")));
    ASSERT_TRUE(model.tryLock(0));
    QFile in(scratch.filePath(QStringLiteral("model.lock")));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray contents = in.readAll();
    // Swaps the first line only: mid keeps everything from the first newline on, so with pid 77
    // "1234\nname\n" becomes "77\nname\n".
    contents = QByteArray::number(pid) + contents.mid(contents.indexOf('\n'));
    QFile out(QDir(folder).filePath(QStringLiteral("owner.lock")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(contents);
}

TEST(TempFolder, RemovesOnlyFoldersWhoseOwnerIsGone)
{
    QTemporaryDir root;
    // Given to RemoveAbandoned in place of /proc, so programs that happen to run on the test
    // machine have no say in the result.
    QTemporaryDir emptyProc; // no copy of the program runs
    const QDir dir(root.path());
    const auto make = [&](const QString &name) {
        dir.mkpath(name);
        // With a file inside, a plain rmdir would not be enough to remove the folder.
        QFile f(dir.filePath(name + QStringLiteral("/tempvrex.bmp")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("picture");
        return dir.filePath(name);
    };
    writeLock(make(QStringLiteral("Lumaro-dead01")), deadPid());
    make(QStringLiteral("Lumaro-nolock"));
    // Held by this test's own process until the end of the test, so the lock's owner is alive
    // during the cleanup.
    QLockFile living(QDir(make(QStringLiteral("Lumaro-alive1"))).filePath(QStringLiteral("owner.lock")));
    ASSERT_TRUE(living.tryLock(0));
    make(QStringLiteral("Other-dead02"));
    QTemporaryDir target;
    // Following the link would empty the target folder; the file "keep" shows at the end whether
    // that happened.
    ASSERT_TRUE(QFile::link(target.path(), dir.filePath(QStringLiteral("Lumaro-link01"))));
    QFile kept(QDir(target.path()).filePath(QStringLiteral("keep")));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    const bool root_ = ::getuid() == 0;
    // Only root can give a folder to another account, so without root this case is not set up.
    if (root_) {
        const QString foreign = make(QStringLiteral("Lumaro-other1"));
        ASSERT_EQ(::chown(foreign.toLocal8Bit().constData(), 65534, 65534), 0);
    }

    // The two are Lumaro-dead01, whose owner has ended, and Lumaro-nolock, which goes because no
    // copy runs.
    EXPECT_EQ(TempFolder::RemoveAbandoned(root.path(), emptyProc.path()), 2);

    // Lumaro-other1 has root_ as its expectation: without root it was never made, so it is absent
    // without having been removed.
    const struct {
        const char *name;
        bool stays;
    } cases[] = {
        {"Lumaro-dead01", false}, {"Lumaro-nolock", false}, {"Lumaro-alive1", true},
        {"Other-dead02", true},   {"Lumaro-link01", true},  {"Lumaro-other1", root_},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QFileInfo::exists(dir.filePath(QString::fromLatin1(c.name))), c.stays) << c.name;
    EXPECT_TRUE(QFileInfo::exists(QDir(target.path()).filePath(QStringLiteral("keep"))));
}

TEST(TempFolder, AFolderWithoutLockStaysWhileACopyRuns)
{
    QTemporaryDir root;
    QTemporaryDir proc;
    const QDir procDir(proc.path());
    // A folder named by a pid, with a cmdline file in it, is how /proc shows a process.
    procDir.mkpath(QStringLiteral("4242"));
    QFile cmdline(procDir.filePath(QStringLiteral("4242/cmdline")));
    ASSERT_TRUE(cmdline.open(QIODevice::WriteOnly));
    // The 24 bytes are the 23 characters of the path and a zero, which ends each argument in
    // /proc. Without the length QByteArray would stop before the zero.
    cmdline.write(QByteArray("/opt/Lumaro/Lumaro_wifi\0", 24));
    cmdline.close();
    QDir(root.path()).mkpath(QStringLiteral("Lumaro-nolock"));
    // Without a lock nothing tells whether the folder belongs to the running copy, so it stays and
    // the count is 0.
    EXPECT_EQ(TempFolder::RemoveAbandoned(root.path(), proc.path()), 0);
    EXPECT_TRUE(QFileInfo::exists(QDir(root.path()).filePath(QStringLiteral("Lumaro-nolock"))));
}

TEST(TempFolder, OwnFolderCarriesALiveLock)
{
    const QString own = TempFolder::Path();
    ASSERT_FALSE(own.isEmpty());
    QLockFile lock(QDir(own).filePath(QStringLiteral("owner.lock")));
    // QLockFile by default also takes a lock older than 30 seconds for stale; 0 turns that off, so
    // age can't decide the answer.
    lock.setStaleLockTime(0);
    EXPECT_FALSE(lock.tryLock(0)) << "a later start would take this folder for a crashed copy's";
}

} // namespace
