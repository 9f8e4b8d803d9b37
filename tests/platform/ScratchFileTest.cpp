/*
 * Takes one scratch file through its life on disk: a leftover of the same name, a good write, a
 * failed one, a good one again and the end of the object. After each step the test looks at the
 * path itself, from outside the object.
 */
#include "ScratchFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ScratchFile, OwnerOnlyWhileInUseAndGoneAfterwards)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("2222.jpg"));
    {
        QFile stale(path);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("earlier run");
    }
    {
        ScratchFile scratch(dir.path(), QStringLiteral("2222.jpg"));
        EXPECT_FALSE(QFile::exists(path)) << "a file left by an earlier run never passes for this one";
        QFileDevice::Permissions during;
        ASSERT_TRUE(scratch.write([&](QIODevice &file) {
            // Read inside the callback, before the bytes go in, so a mode tightened only after the
            // write would fail the check below.
            during = QFileInfo(path).permissions();
            return file.write("grab") == 4;
        }));
        // Mode 0600 from before the first byte.
        EXPECT_EQ(during & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);
        // Qt's User bits tell what the current user may do; they are masked out to compare only
        // owner, group and others.
        EXPECT_EQ(QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                  QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_FALSE(scratch.write([](QIODevice &) { return false; }));
        EXPECT_FALSE(QFile::exists(path)) << "a failed write leaves nothing";
        ASSERT_TRUE(scratch.write([](QIODevice &file) { return file.write("x") == 1; }));
    }
    EXPECT_FALSE(QFile::exists(path));

    // An empty folder name must fail the write, not lead it into the working directory.
    ScratchFile nowhere(QString(), QStringLiteral("2222.jpg"));
    EXPECT_FALSE(nowhere.write([](QIODevice &file) { return file.write("x") == 1; }));
    EXPECT_FALSE(QFile::exists(QStringLiteral("2222.jpg")));
}

} // namespace
