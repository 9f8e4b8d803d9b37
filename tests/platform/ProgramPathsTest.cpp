#include "ProgramPaths.h"
#include "ShellOpen.h"
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ProgramPathsTest : public ::testing::Test
{
protected:
    void SetUp() override { ProgramPaths::SetProgramFolderOverride(folder.path()); }
    void TearDown() override
    {
        ProgramPaths::SetProgramFolderOverride(QString());
        ProgramPaths::SetWritableOverride(std::nullopt);
    }
    QTemporaryDir folder;
};

TEST_F(ProgramPathsTest, IniBesideTheProgramWhileTheFolderIsWritable)
{
    EXPECT_EQ(ProgramPaths::IniFilePath(), folder.filePath(QStringLiteral("Lumaro.ini")));
    EXPECT_EQ(ProgramPaths::ProgramFile(QStringLiteral("lang.xml")), folder.filePath(QStringLiteral("lang.xml")));
}

TEST_F(ProgramPathsTest, IniInTheUserConfigWhenTheProgramFolderIsReadOnly)
{
    ProgramPaths::SetWritableOverride(false);
    const QString ini = ProgramPaths::IniFilePath();
    EXPECT_FALSE(ini.startsWith(folder.path()));
    EXPECT_EQ(ini, QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                       + QStringLiteral("/Lumaro/Lumaro.ini"));
}

TEST_F(ProgramPathsTest, AMissingProgramFolderIsNotWritable)
{
    ProgramPaths::SetProgramFolderOverride(folder.filePath(QStringLiteral("gone")));
    EXPECT_FALSE(ProgramPaths::ProgramFolderWritable());
}

TEST(TempFolder, PrivateAndStable)
{
    const QString path = TempFolder::Path();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(TempFolder::Path(), path);
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                               | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
    EXPECT_EQ(TempFolder::File(QStringLiteral("tempvrex.bmp")), path + QStringLiteral("/tempvrex.bmp"));
}

TEST(ShellOpen, GoesThroughTheInstalledHandler)
{
    QList<QUrl> opened;
    ShellOpen::SetHandler([&](const QUrl &u) {
        opened << u;
        return true;
    });
    EXPECT_TRUE(ShellOpen::OpenPath(QStringLiteral("/tmp/some folder")));
    EXPECT_TRUE(ShellOpen::Open(QUrl(QStringLiteral("https://example.org/"))));
    EXPECT_FALSE(ShellOpen::OpenPath(QString()));
    ShellOpen::SetHandler({});
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QStringLiteral("/tmp/some folder")));
    EXPECT_EQ(opened[1].host(), QStringLiteral("example.org"));
}

} // namespace
