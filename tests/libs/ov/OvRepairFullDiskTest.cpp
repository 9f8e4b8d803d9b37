// The start-up repair of a cut recording on a disk with no room for the repaired copy (a small
// file system of the test's own filled to the last byte, and a file size limit): the recording
// stays as it was, nothing is left beside it, and its note stays, so the next start, with room,
// repairs it.
#include "FullDisk.h"
#include "ScratchDisk.h"
#include "SelectedTests.h"
#include "TestTime.h"
#include "VideoProbe.h"
#include "ov.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// A recording cut by a crash at path, noted in the journal under state; the helper's exit code.
int recordCut(const QString &path, const QString &state)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_STATE_HOME", state);
    p.setProcessEnvironment(env);
    p.start(QString::fromUtf8(std::getenv("OV_RECORD_CHILD")), {"cut", path});
    if (!p.waitForFinished(ScaledMs(60000))) {
        p.kill();
        p.waitForFinished(5000);
        return -100;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -200;
}

struct NoRoom {
    const char *kind;
    // Where the recording goes; empty when this kind cannot be had here.
    std::function<QString(const QTemporaryDir &)> folder;
    // While it lives, no file in the folder can grow.
    std::function<std::shared_ptr<void>(const QString &folder)> fill;
};

TEST(RepairOnAFullDisk, ARepairThatFindsNoRoomIsDoneAtTheNextStartWithRoom)
{
    const NoRoom cases[] = {
        {"the disk is full",
         [](const QTemporaryDir &) { return QString::fromLocal8Bit(qgetenv("LUMARO_SCRATCH_DISK")); },
         [](const QString &folder) { return std::make_shared<scratchdisk::Filler>(QFile::encodeName(folder).toStdString()); }},
        {"the file size limit is reached", [](const QTemporaryDir &dir) { return dir.filePath("lessons"); },
         [](const QString &) { return std::make_shared<FullDisk>(0); }},
    };
    for (const NoRoom &c : cases) {
        SCOPED_TRACE(c.kind);
        QTemporaryDir dir;
        const QString folder = c.folder(dir);
        ASSERT_FALSE(folder.isEmpty()) << "no scratch disk: the system allows no mount namespace";
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString state = dir.filePath("state"), lesson = QDir(folder).filePath("lesson.avi");
        ASSERT_EQ(recordCut(lesson, state), 0);
        ASSERT_FALSE(probeVideo(lesson.toStdString()).duration > 1.5) << "the lesson is not cut";
        const QByteArray cut = contents(lesson);
        qputenv("XDG_STATE_HOME", state.toUtf8());
        {
            const std::shared_ptr<void> full = c.fill(folder);
            EXPECT_EQ(ovVideoCapRepairCutRecordings(nullptr, nullptr), 0);
        }
        EXPECT_EQ(contents(lesson), cut) << "the cut recording changed";
        QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        EXPECT_EQ(left, QStringList{"lesson.avi"}) << "a copy was left beside it";

        EXPECT_EQ(ovVideoCapRepairCutRecordings(nullptr, nullptr), 1) << "its note went while there was no room";
        qunsetenv("XDG_STATE_HOME");
        EXPECT_GT(probeVideo(lesson.toStdString()).duration, 1.5);
        QFile::remove(lesson);
    }
}

} // namespace

// The scratch disk is mounted before anything starts a thread.
int main(int argc, char **argv)
{
    const std::string disk = scratchdisk::Mount("16m");
    if (!disk.empty())
        setenv("LUMARO_SCRATCH_DISK", disk.c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RunSelectedTests();
}
