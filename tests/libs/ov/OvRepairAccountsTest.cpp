// The start-up repair of cut recordings in a folder that a teacher shares with a class, where
// another account plants links to the teacher's private files, a link under a repair's former
// scratch name, a file of its own in place of one of the teacher's recordings, and a hard link.
// The teacher's program repairs its own cut recording and nothing else: every other file stays
// byte for byte as it was, no file appears, and nothing private becomes readable to the class.
// A classmate who keeps swapping a file of their own with the teacher's fresh recording file
// while the teacher's program starts never loses it to the start-up clean-up, and the teacher's
// file goes once the classmate lets go. Nor does a classmate racing the teacher's program for the
// name it publishes a file under ever lose a file: not to the repair's copy, not to a snapshot.
// Needs root, to act as the two unprivileged accounts.
#include "NameTaker.h"
#include "OtherAccounts.h"
#include "TestTime.h"
#include "VideoProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace other_accounts;

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// The helper program as the account, with its journal under state; its output.
QString helperAs(uid_t account, const QString &state, const QStringList &args)
{
    return runAs(account, false, state, QString::fromUtf8(std::getenv("OV_RECORD_CHILD")), args);
}

// What a name in a folder is: kind, file, owner, mode and bytes.
struct Entry {
    mode_t mode = 0;
    ino_t inode = 0;
    uid_t owner = 0;
    QByteArray bytes; // a link: where it leads
    bool operator==(const Entry &) const = default;
};

std::map<QString, Entry> listing(const QString &folder)
{
    std::map<QString, Entry> out;
    for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString path = QDir(folder).filePath(name);
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        Entry e{st.st_mode, st.st_ino, st.st_uid, {}};
        e.bytes = S_ISLNK(st.st_mode) ? QFile::encodeName(QFileInfo(path).symLinkTarget()) : contents(path);
        out[name] = e;
    }
    return out;
}

TEST(RecordRepairAccounts, OnlyTheTeachersOwnCutRecordingIsRepairedAndNothingPrivateLeaks)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as two other accounts";
    QTemporaryDir base;
    ASSERT_EQ(::chmod(QFile::encodeName(base.path()).constData(), 0755), 0);
    const QDir dir(base.path());
    const QString state = dir.filePath("teacher-state"), elsewhere = dir.filePath("teacher-other-state");
    const QString priv = dir.filePath("private"), share = dir.filePath("share");
    makeFolder(state, kTeacher, kTeacher, 0700);
    makeFolder(elsewhere, kTeacher, kTeacher, 0700);
    makeFolder(priv, kTeacher, kTeacher, 0700);
    // A class folder everyone may write to, without the sticky bit: the worst case.
    makeFolder(share, 0, 0, 0777);

    // The teacher's program recorded two lessons into the class folder and crashed.
    const QString y = QDir(share).filePath("y.avi"), x = QDir(share).filePath("x.wmv");
    EXPECT_EQ(helperAs(kTeacher, state, {"cut", y}), "");
    EXPECT_EQ(helperAs(kTeacher, state, {"cut", x}), "");
    // Private files: a cut recording the journal does not list (copied from a stick) and marks.
    const QString secret = QDir(priv).filePath("secret.avi"), marks = QDir(priv).filePath("marks.txt");
    EXPECT_EQ(helperAs(kTeacher, elsewhere, {"cut", secret}), "");
    {
        QFile m(marks);
        ASSERT_TRUE(m.open(QIODevice::WriteOnly));
        m.write("Anna 5, Ben 3, Carla 4, Dan 2");
    }
    for (const QString &path : {secret, marks}) {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), kTeacher, kTeacher), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    }
    ASSERT_FALSE(probeVideo(y.toStdString()).duration > 1.5) << "the lesson is not cut";

    // The other account's plants.
    const std::string sSecret = QFile::encodeName(secret).toStdString(), sMarks = QFile::encodeName(marks).toStdString();
    const std::string grab = QFile::encodeName(QDir(share).filePath("grab.avi")).toStdString();
    const std::string oldScratchY = QFile::encodeName(QDir(share).filePath(".y.repairing.avi")).toStdString();
    const std::string oldScratchX = QFile::encodeName(QDir(share).filePath(".x.repairing.wmv")).toStdString();
    const std::string sX = QFile::encodeName(x).toStdString();
    const QByteArray cutWmv = contents(x);
    const int planted = asAccount(kStudent, false, [&] {
        if (::symlink(sSecret.c_str(), grab.c_str()) != 0 || ::symlink(sMarks.c_str(), oldScratchY.c_str()) != 0
            || ::symlink(sMarks.c_str(), oldScratchX.c_str()) != 0)
            return 1;
        // The teacher's x.wmv gives way to a file of the other account's, of the same bytes.
        if (::unlink(sX.c_str()) != 0)
            return 2;
        const int fd = ::open(sX.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0 || ::write(fd, cutWmv.constData(), size_t(cutWmv.size())) != cutWmv.size())
            return 3;
        ::close(fd);
        return 0;
    });
    ASSERT_EQ(planted, 0);
    // A hard link to a private file, as a system that lets users link others' files allows.
    ASSERT_EQ(::link(sSecret.c_str(), QFile::encodeName(QDir(share).filePath("z.avi")).constData()), 0);

    const auto shareBefore = listing(share), privateBefore = listing(priv);
    EXPECT_EQ(helperAs(kTeacher, state, {"repair", "-"}), "repaired 1");
    EXPECT_EQ(helperAs(kTeacher, state, {"repair", "-"}), "repaired 0") << "the journal's entries stay";

    // The teacher's own cut recording is whole, as open as it was, and the teacher's.
    const VideoFacts repaired = probeVideo(y.toStdString());
    EXPECT_TRUE(repaired.ok);
    EXPECT_GT(repaired.duration, 1.5) << "the teacher's cut recording was not repaired";
    auto shareAfter = listing(share);
    ASSERT_EQ(shareAfter.count("y.avi"), 1u);
    EXPECT_EQ(shareAfter["y.avi"].mode, shareBefore.at("y.avi").mode);
    EXPECT_EQ(shareAfter["y.avi"].owner, kTeacher);
    shareAfter.erase("y.avi");
    auto expected = shareBefore;
    expected.erase("y.avi");
    // Every other name of the class folder as it was: links still links, the other account's
    // file untouched, no copy left and none made.
    EXPECT_EQ(shareAfter.size(), expected.size()) << "a file appeared or went";
    for (const auto &[name, entry] : expected)
        EXPECT_TRUE(shareAfter.count(name) && shareAfter[name] == entry) << name.toStdString() << " changed";
    EXPECT_EQ(listing(priv), privateBefore) << "a private file changed";

    // The other account can read nothing private, through any name.
    std::vector<std::string> names{sSecret, sMarks};
    for (const auto &[name, entry] : listing(share))
        names.push_back(QFile::encodeName(QDir(share).filePath(name)).toStdString());
    const QByteArray secretBytes = contents(secret), marksBytes = contents(marks);
    std::vector<char> buffer(size_t(std::max(secretBytes.size(), marksBytes.size())) + 1);
    const int leaked = asAccount(kStudent, false, [&] {
        for (const std::string &name : names) {
            const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK);
            if (fd < 0)
                continue;
            size_t got = 0;
            ssize_t n;
            while (got < buffer.size() && (n = ::read(fd, buffer.data() + got, buffer.size() - got)) > 0)
                got += size_t(n);
            ::close(fd);
            for (const QByteArray *priv : {&secretBytes, &marksBytes})
                if (got == size_t(priv->size()) && std::memcmp(buffer.data(), priv->constData(), got) == 0)
                    return 1;
        }
        return 0;
    });
    EXPECT_EQ(leaked, 0) << "a private file is readable to the other account";
}

// The name in folder of the entry with this inode, if any.
std::optional<QString> nameOfInode(const QString &folder, ino_t inode)
{
    for (const auto &[name, entry] : listing(folder))
        if (entry.inode == inode)
            return name;
    return std::nullopt;
}

TEST(RecordRepairAccounts, AClassmateSwappingTheirFileWithTheTeachersFreshRecordingFileNeverLosesIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as two other accounts";
    // The class's folder, the teacher's and the students' to write, without the sticky bit.
    const ClassFolders folders(02770);
    const QString &state = folders.state, &share = folders.share;
    const std::string sShare = QFile::encodeName(share).toStdString();
    const QString lesson = QDir(share).filePath("lesson.mp4");

    constexpr int kTries = 40;
    int removed = 0;
    for (int t = 0; t < kTries; ++t) {
        SCOPED_TRACE(t);
        // The teacher's program made the file for a recording and died before it began.
        ASSERT_EQ(runAs(kTeacher, true, state, QString::fromUtf8(std::getenv("OV_RECORD_CHILD")), {"unbegun", lesson}),
                  "");
        QString fresh;
        for (const auto &[name, entry] : listing(share))
            if (name.startsWith(".lesson.mp4.") && name.endsWith(".part") && entry.owner == kTeacher)
                fresh = name;
        ASSERT_FALSE(fresh.isEmpty()) << "no fresh file beside the lesson";
        const ino_t teachers = listing(share).at(fresh).inode;

        // The classmate's essay, swapped with the teacher's file over and over.
        const QString essay = QStringLiteral("essay-%1.txt").arg(t);
        const QByteArray words = QStringLiteral("Ben's essay, draft %1").arg(t).toUtf8();
        const std::string sEssay = QFile::encodeName(QDir(share).filePath(essay)).toStdString();
        ASSERT_EQ(asAccount(kStudent, true, [&] {
                      const int fd = ::open(sEssay.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0640);
                      const bool ok = fd >= 0 && ::write(fd, words.constData(), size_t(words.size())) == words.size();
                      return ok && ::close(fd) == 0 ? 0 : 1;
                  }),
                  0);
        const ino_t students = listing(share).at(essay).inode;
        {
            const NameSwapper swapper(kStudent, true, sShare, QFile::encodeName(fresh).toStdString(),
                                      QFile::encodeName(essay).toStdString());
            ASSERT_TRUE(waitByClock([&] { return swapper.swaps() > 0; })) << "the classmate swaps nothing";
            // The teacher's program starts again meanwhile.
            EXPECT_EQ(runAs(kTeacher, true, state, QString::fromUtf8(std::getenv("OV_RECORD_CHILD")), {"repair", "-"}),
                      "repaired 0");
        }
        const auto after = listing(share);
        const std::optional<QString> kept = nameOfInode(share, students);
        ASSERT_TRUE(kept.has_value()) << "the classmate's essay was removed";
        EXPECT_EQ(after.at(*kept).bytes, words);
        EXPECT_EQ(after.at(*kept).owner, kStudent);
        for (const auto &[name, entry] : after)
            EXPECT_TRUE(name == fresh || name == essay) << name.toStdString() << " was left in the class folder";
        removed += nameOfInode(share, teachers) ? 0 : 1;
        // Once the classmate lets go and the names are back as they were, the next start
        // removes the teacher's fresh file: it is never left in the class folder for good.
        if (nameOfInode(share, teachers) && nameOfInode(share, teachers) != fresh) {
            const std::string a = QFile::encodeName(QDir(share).filePath(fresh)).toStdString();
            ASSERT_EQ(asAccount(kStudent, true, [&] {
                          return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, sEssay.c_str(), RENAME_EXCHANGE) == 0 ? 0 : 1;
                      }),
                      0);
        }
        EXPECT_EQ(runAs(kTeacher, true, state, QString::fromUtf8(std::getenv("OV_RECORD_CHILD")), {"repair", "-"}),
                  "repaired 0");
        EXPECT_FALSE(nameOfInode(share, teachers).has_value()) << "the teacher's fresh file was left for good";
        // Whatever the teacher's program left goes before the next try.
        for (const auto &[name, entry] : after)
            QFile::remove(QDir(share).filePath(name));
    }
    EXPECT_GT(removed, 0) << "the teacher's own fresh file was never removed";
}

// How a classmate races the teacher's program for a name it publishes a file under.
enum class Race {
    SwapsWithTheRecording, // exchanges a file of theirs with the teacher's cut recording, over and over
    TakesTheNameAsTheFreshFileAppears,
    HasTheNameFirst,
};

struct PublishRace {
    const char *what;
    mode_t shareMode; // 2770: the class's folder; 1777: sticky, every account's files their own
    Race race;
    int tries;
};

const PublishRace kPublishRaces[] = {
    {"the start-up repair's copy", 02770, Race::SwapsWithTheRecording, 40},
    {"a snapshot, the name taken as its fresh file appears", 02770, Race::TakesTheNameAsTheFreshFileAppears, 20},
    {"a snapshot in a sticky folder, the name another account's", 01777, Race::HasTheNameFirst, 3},
};

// The entries of folder of this owner, by name.
std::map<QString, Entry> ownedBy(const QString &folder, uid_t owner)
{
    std::map<QString, Entry> out;
    for (const auto &[name, entry] : listing(folder))
        if (entry.owner == owner)
            out[name] = entry;
    return out;
}

TEST(RecordRepairAccounts, AClassmateRacingTheTeachersProgramForANameItPublishesNeverLosesAFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as two other accounts";
    const QString helper = QString::fromUtf8(std::getenv("OV_RECORD_CHILD"));
    for (const PublishRace &row : kPublishRaces) {
        SCOPED_TRACE(row.what);
        const ClassFolders folders(row.shareMode);
        const QString &state = folders.state, &share = folders.share;
        const std::string sShare = QFile::encodeName(share).toStdString();
        int raced = 0; // tries the classmate had the name while the teacher's file took one
        for (int t = 0; t < row.tries; ++t) {
            SCOPED_TRACE(t);
            const QString theirs = QStringLiteral("essay-%1.txt").arg(t);
            const QByteArray words = QStringLiteral("Ben's essay, draft %1").arg(t).toUtf8();
            const auto write = [&](const QString &name) {
                const std::string path = QFile::encodeName(QDir(share).filePath(name)).toStdString();
                return asAccount(kStudent, true, [&] {
                    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0640);
                    const bool ok = fd >= 0 && ::write(fd, words.constData(), size_t(words.size())) == words.size();
                    return ok && ::close(fd) == 0 ? 0 : 1;
                });
            };
            QString ours; // the name the teacher's program publishes under
            switch (row.race) {
            case Race::SwapsWithTheRecording: {
                ours = QStringLiteral("lesson-%1.avi").arg(t);
                ASSERT_EQ(runAs(kTeacher, true, state, helper, {"cut", QDir(share).filePath(ours)}), "");
                ASSERT_EQ(write(theirs), 0);
                const NameSwapper swapper(kStudent, true, sShare, QFile::encodeName(ours).toStdString(),
                                          QFile::encodeName(theirs).toStdString());
                ASSERT_TRUE(waitByClock([&] { return swapper.swaps() > 0; })) << "the classmate swaps nothing";
                const QString said = runAs(kTeacher, true, state, helper, {"repair", "-"});
                EXPECT_TRUE(said == "repaired 0" || said == "repaired 1") << said.toStdString();
                raced += swapper.swaps() > 0 ? 1 : 0;
                break;
            }
            case Race::TakesTheNameAsTheFreshFileAppears: {
                ours = QStringLiteral("snap-%1.jpg").arg(t);
                NameTaker taker(kStudent, true, sShare, QFile::encodeName(ours).toStdString(), words);
                ASSERT_TRUE(taker.ready()) << "the classmate does not watch the folder";
                const QString took = runAs(kTeacher, true, state, helper, {"picture", QDir(share).filePath(ours)});
                const int outcome = taker.outcome();
                ASSERT_TRUE(outcome == NameTaker::Took || outcome == NameTaker::TooLate) << outcome;
                if (outcome == NameTaker::Took) {
                    ++raced;
                    EXPECT_NE(took, QDir(share).filePath(ours)) << "the snapshot says it has the classmate's name";
                    EXPECT_TRUE(QFileInfo(took).isFile()) << took.toStdString();
                } else {
                    EXPECT_EQ(took, QDir(share).filePath(ours));
                    ASSERT_EQ(write(theirs), 0);
                }
                break;
            }
            case Race::HasTheNameFirst: {
                ours = QStringLiteral("snap-%1.jpg").arg(t);
                ASSERT_EQ(write(ours), 0);
                const QString took = runAs(kTeacher, true, state, helper, {"picture", QDir(share).filePath(ours)});
                EXPECT_EQ(took, QDir(share).filePath(QStringLiteral("snap-%1_001.jpg").arg(t)))
                    << "the snapshot did not take the next free name";
                ++raced;
                break;
            }
            }
            // The classmate's file is there, whole and theirs, under one name or the other; the
            // teacher's program left exactly one file of its own, nothing hidden beside it.
            const auto students = ownedBy(share, kStudent);
            EXPECT_EQ(students.size(), 1u) << "the classmate's file was replaced";
            if (students.size() == 1)
                EXPECT_EQ(students.begin()->second.bytes, words) << "the classmate's file changed";
            const auto teachers = ownedBy(share, kTeacher);
            EXPECT_EQ(teachers.size(), 1u) << "the teacher's file was lost, or something was left beside it";
            for (const auto &[name, entry] : teachers)
                EXPECT_FALSE(name.startsWith('.')) << name.toStdString() << " was left in the class folder";
            for (const auto &[name, entry] : listing(share))
                QFile::remove(QDir(share).filePath(name));
        }
        EXPECT_GT(raced, 0) << "the classmate never raced the teacher's program";
    }
}

} // namespace
