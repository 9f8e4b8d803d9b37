#include "SingleInstance.h"

#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
    const qint64 deadPid = process.processId();
    ASSERT_TRUE(process.waitForFinished(5000));

    QFile lock(dir.filePath(QStringLiteral("Lumaro.exe.lock")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(deadPid) + "\nLumaro\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();

    SingleInstance next(QStringLiteral("Lumaro.exe"), dir.path());
    EXPECT_TRUE(next.tryAcquire());
}

} // namespace
