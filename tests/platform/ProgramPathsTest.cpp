/*
 * Checks where the program looks for its settings, data and temporary files, and that paths and
 * links are opened through a replaceable handler. The fixture points the program and config
 * folders at fresh temporary ones, so that the settings tests neither read nor write the user's
 * own. Those overrides and the handler outlive a single call, so each test that sets them has to
 * clear them again.
 */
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
    void SetUp() override
    {
        // Both overrides are in place before the test body asks for its first path.
        ProgramPaths::SetProgramFolderOverride(folder.path());
        ProgramPaths::SetConfigFolderOverride(config.path());
    }
    void TearDown() override
    {
        // An empty path lifts the override. This happens before the two temporary folders are
        // deleted with the fixture, so no later test is pointed at a folder that is gone.
        ProgramPaths::SetProgramFolderOverride(QString());
        ProgramPaths::SetConfigFolderOverride(QString());
    }
    static void touch(const QString &path)
    {
        // The user's file lies in a subfolder that may not exist yet, and opening a file does not
        // create its parents.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QTemporaryDir folder;
    QTemporaryDir config;
};

// The settings are each user's own, whether or not the program folder is writable; the file
// beside the program is read only while the user has none.
TEST_F(ProgramPathsTest, SettingsArePerUserAndTheProgramFolderOnlySuppliesFirstValues)
{
    const QString own = config.filePath(QStringLiteral("Lumaro/Lumaro.ini"));
    const QString beside = folder.filePath(QStringLiteral("Lumaro.ini"));
    EXPECT_EQ(ProgramPaths::IniFilePath(), own);
    EXPECT_EQ(ProgramPaths::DefaultsIniPath(), beside);
    EXPECT_EQ(ProgramPaths::ProgramFile(QStringLiteral("lang.xml")), folder.filePath(QStringLiteral("lang.xml")));

    // With neither file there, the answer is still the user's own path; the file beside the
    // program wins only while it exists alone, as the next two steps show.
    EXPECT_EQ(ProgramPaths::IniReadPath(), own);
    touch(beside);
    EXPECT_EQ(ProgramPaths::IniReadPath(), beside);
    touch(own);
    EXPECT_EQ(ProgramPaths::IniReadPath(), own);

    ProgramPaths::SetConfigFolderOverride(QString());
    EXPECT_EQ(ProgramPaths::IniFilePath(), QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                               + QStringLiteral("/Lumaro/Lumaro.ini"));
}

TEST_F(ProgramPathsTest, DataFolderIsClosedToOthers)
{
    const QString data = ProgramPaths::DataFolder();
    ASSERT_TRUE(QFileInfo(data).isDir());
    // Masks out the owner's bits and wants nothing left: mode 0700 passes, while 0750 would leave
    // the group's read and execute bits and fail.
    EXPECT_EQ(QFileInfo(data).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                               | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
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
    // The handler holds a reference to the local list, so it must be removed before this test
    // returns.
    ShellOpen::SetHandler([&](const QUrl &u) {
        opened << u;
        return true;
    });
    EXPECT_TRUE(ShellOpen::OpenPath(QStringLiteral("/tmp/some folder")));
    EXPECT_TRUE(ShellOpen::Open(QUrl(QStringLiteral("https://example.org/"))));
    // An empty path is turned down before it reaches the handler, which is why only two addresses
    // are counted below.
    EXPECT_FALSE(ShellOpen::OpenPath(QString()));
    ShellOpen::SetHandler({});
    // Stops the test here if the count is wrong, since the lines below index both entries.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QStringLiteral("/tmp/some folder")));
    EXPECT_EQ(opened[1].host(), QStringLiteral("example.org"));
}

} // namespace
