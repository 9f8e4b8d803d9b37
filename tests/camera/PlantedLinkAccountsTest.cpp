// Every file the programs make at a path the user named (the three kinds of recording, a document
// of recognised text, a picture saved from the viewer, a split tile, a page snapshot), written
// where another account put something first: into a folder the class shares, where a student
// planted a link to the teacher's private marks under the very name the teacher saves to. The
// teacher's file replaces the link where the teacher said to replace what is there, and takes the
// next free name where the program chose the name as free (a split tile), the link left as it
// is; the marks stay as they were. On a full disk every writer
// leaves the older file of that name as it was, with nothing beside it. And in a sticky class
// folder, where the student's own file has the name, no recording can take it: each says it
// cannot begin and why, and the student's file stays.
#include "OtherAccounts.h"
#include "PlantedLinkRecording.h"
#include "PrivateDisplay.h"
#include "RecordStartCause.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace other_accounts;

struct Writer {
    const char *kind;
    const char *name;  // the file the user names
    const char *taken; // where the file goes when the name has something: the name itself, or the next free one
};

const Writer kWriters[] = {
    {"camera-record", "lesson.avi", "lesson.avi"},     {"pushed-record", "wifi-lesson.mp4", "wifi-lesson.mp4"},
    {"screen-record", "screen.wmv", "screen.wmv"},     {"ocr-document", "page.txt", "page.txt"},
    {"viewer-picture", "board.png", "board.png"},      {"split-tile", "tile.jpg", "tile_001.jpg"},
    {"page-snapshot", "snapshot.bmp", "snapshot.bmp"},
};

QString writerProgram()
{
    return QString::fromUtf8(std::getenv("PLANTED_LINK_WRITER"));
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

struct stat lstatOf(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        st.st_mode = 0;
    return st;
}

QStringList namesIn(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// The screen recording's screen.
class PlantedLinks : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_display = std::make_unique<PrivateDisplay>("640x480", false); }
    static void TearDownTestSuite() { s_display.reset(); }
    void SetUp() override { ASSERT_TRUE(s_display->Ready()) << "no private X display"; }

    static std::unique_ptr<PrivateDisplay> s_display;
};
std::unique_ptr<PrivateDisplay> PlantedLinks::s_display;

TEST_F(PlantedLinks, ALinkAnotherAccountPlantedIsReplacedByTheTeachersFileNeverWrittenThrough)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as two other accounts";
    // The class's folder: the teacher's and the students' to write, files taking the class group.
    const ClassFolders folders(02770);
    const QString &state = folders.state, &share = folders.share, priv = folders.at("private");
    makeFolder(priv, kTeacher, kTeacher, 0700);
    QStringList targets;
    for (const Writer &w : kWriters) {
        SCOPED_TRACE(w.kind);
        const QString target = QDir(share).filePath(QString::fromLatin1(w.name));
        const QString taken = QDir(share).filePath(QString::fromLatin1(w.taken));
        targets << QString::fromLatin1(w.name);
        if (taken != target)
            targets << QString::fromLatin1(w.taken);
        // The teacher's private marks, one file for each writer.
        const QString marks = QDir(priv).filePath(QStringLiteral("marks-%1.txt").arg(QString::fromLatin1(w.kind)));
        {
            QFile m(marks);
            ASSERT_TRUE(m.open(QIODevice::WriteOnly));
            m.write("Anna 5, Ben 3, Carla 4, Dan 2");
        }
        ASSERT_EQ(::chown(QFile::encodeName(marks).constData(), kTeacher, kTeacher), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(marks).constData(), 0600), 0);
        const QByteArray marksBefore = contents(marks);
        const struct stat marksStat = lstatOf(marks);
        const std::string sTarget = QFile::encodeName(target).toStdString(), sMarks = QFile::encodeName(marks).toStdString();
        ASSERT_EQ(asAccount(kStudent, true, [&] { return ::symlink(sMarks.c_str(), sTarget.c_str()) == 0 ? 0 : 1; }), 0);
        ASSERT_TRUE(S_ISLNK(lstatOf(target).st_mode));

        // The teacher saves under that name (and said yes to replacing what is there).
        EXPECT_EQ(runAs(kTeacher, true, state, writerProgram(), {QString::fromLatin1(w.kind), target}, 180000), "0");

        EXPECT_EQ(contents(marks), marksBefore) << "the private marks were written through the link";
        const struct stat m = lstatOf(marks);
        EXPECT_TRUE(S_ISREG(m.st_mode) && m.st_ino == marksStat.st_ino && (m.st_mode & 07777) == 0600
                    && m.st_uid == kTeacher)
            << "the private marks were replaced or opened up";
        if (taken != target)
            EXPECT_TRUE(S_ISLNK(lstatOf(target).st_mode)) << "a name chosen as free replaced what took it";
        const struct stat t = lstatOf(taken);
        EXPECT_TRUE(S_ISREG(t.st_mode)) << "the link is still there";
        EXPECT_EQ(t.st_uid, kTeacher);
        EXPECT_EQ(t.st_gid, kClass) << "the new file does not take the class folder's group";
        EXPECT_GT(t.st_size, 0);
    }
    // Nothing else was left in the class folder, no fresh file half-written beside a name.
    targets.sort();
    EXPECT_EQ(namesIn(share), targets);
}

TEST_F(PlantedLinks, AWriteTheFullDiskCutsShortLeavesTheOlderFileAsItWas)
{
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_STATE_HOME", dir.filePath("state"));
    const QString folder = dir.filePath("pictures");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Writer &w : kWriters) {
        SCOPED_TRACE(w.kind);
        const QString target = QDir(folder).filePath(QString::fromLatin1(w.name));
        const QByteArray older = QByteArray("an older file of that name, kept until a new one is whole ") + w.kind;
        {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(older);
        }
        // 16 bytes: no file grows past them, as on a disk that is full.
        EXPECT_NE(runHelper(writerProgram(), {QString::fromLatin1(w.kind), target, "16"}, env, 180000), "0")
            << "a write that could not be whole passed for saved";
        EXPECT_EQ(contents(target), older) << "the older file was replaced or cut";
        EXPECT_EQ(namesIn(folder), QStringList{QString::fromLatin1(w.name)}) << "a file was left beside it";
        QFile::remove(target);
    }
}

TEST_F(PlantedLinks, ARecordingOverAnotherAccountsFileInAStickyFolderSaysWhyItCannotBegin)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as two other accounts";
    // The class's folder, sticky: each account's files stay its own.
    const ClassFolders folders(03770);
    const QString &state = folders.state, &share = folders.share;
    // What each recording says: the library's start error 4 (a name this account may not replace),
    // at the start or at its first picture, and the program's box its cause.
    const QString told = QString::number(kRecordToldCause + int(RecordStartCause::NameRefused));
    const struct {
        const char *kind, *name;
        QString result;
    } cases[] = {
        {"program-record", "lesson.avi", told}, {"program-assist-record", "assist.mp4", told},
        {"camera-record", "camera.mp4", "204"},  {"pushed-record", "wifi.mp4", "204"},
        {"first-picture-record", "wifi-later.flv", "304"}, {"screen-record", "screen.wmv", "204"},
    };
    QStringList names;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const QString target = QDir(share).filePath(QString::fromLatin1(c.name));
        names << QString::fromLatin1(c.name);
        names.sort();
        const QByteArray essay = QByteArray("Ben's own file, open to the class: ") + c.kind;
        const std::string sTarget = QFile::encodeName(target).toStdString();
        ASSERT_EQ(asAccount(kStudent, true, [&] {
                      const int fd = ::open(sTarget.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0664);
                      return fd >= 0 && ::fchmod(fd, 0664) == 0 && ::write(fd, essay.constData(), size_t(essay.size())) == essay.size()
                                     && ::close(fd) == 0
                                 ? 0
                                 : 1;
                  }),
                  0);
        const struct stat before = lstatOf(target);

        EXPECT_EQ(runAs(kTeacher, true, state, writerProgram(), {QString::fromLatin1(c.kind), target}, 180000), c.result);

        EXPECT_EQ(contents(target), essay) << "the student's file changed";
        const struct stat after = lstatOf(target);
        EXPECT_TRUE(after.st_ino == before.st_ino && after.st_uid == kStudent && (after.st_mode & 07777) == 0664);
        EXPECT_EQ(namesIn(share), names) << "the file made for the recording was left beside it";
        // The teacher's log says why, in the system's words, and blames nothing else.
        const QList<QByteArray> lines = contents(QDir(state).filePath("ov/ov.log")).split('\n');
        const auto logged = [&](const QByteArray &what) {
            return std::any_of(lines.begin(), lines.end(), [&](const QByteArray &line) {
                return line.contains(QFile::encodeName(target)) && line.contains(what);
            });
        };
        EXPECT_TRUE(logged(std::strerror(EPERM))) << "the log does not name the cause";
        EXPECT_FALSE(logged("encoder")) << "the log blames the encoders";
    }
}

} // namespace
