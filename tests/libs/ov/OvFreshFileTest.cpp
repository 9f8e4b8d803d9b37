// Files written at a name the user chose (FreshFile and the writers built on it): a replaced file
// of the account's own keeps how private it was, a link or another account's file lends nothing,
// a published file stays when the writer goes on to another, a folder one may write to but not
// list (a hand-in folder) takes a file, and a writer giving up its file in a class folder never
// removes the file a classmate swaps in under its name.
#include "DocumentWriter.h"
#include "FreshFile.h"
#include "OtherAccounts.h"
#include "OvTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <map>
#include <optional>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace other_accounts;

constexpr mode_t kUmask = 022;
constexpr gid_t kOtherGroup = 4242;
constexpr uid_t kOtherOwner = 4242;

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

struct stat entry(const QString &path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

void writeFile(const QString &path, const QByteArray &bytes, mode_t mode)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
    f.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// Every way the programs write a file at a user's name that a test reaches cheaply; 0 written.
struct Writer {
    const char *name;
    const char *file;
    std::function<int(const std::string &)> write;
};

std::vector<Writer> writers()
{
    return {
        {"fresh file", "plain.txt", [](const std::string &path) { return ov::FreshFile::replace(path, "new", 3); }},
        {"picture", "snap.png",
         [](const std::string &path) {
             const int size[2] = {6, 4};
             Held img(ovCreateImage(size, 3, nullptr, -1, 0));
             return ovSaveImage(img, path.c_str(), 0);
         }},
        {"bmp from its rows", "snap.bmp",
         [](const std::string &path) {
             const int size[2] = {6, 4};
             Held img(ovCreateImage(size, 3, nullptr, -1, 0));
             return ovSaveImage(img, path.c_str(), 0);
         }},
        {"scratch picture, not synced", "xxx.bmp",
         [](const std::string &path) {
             const int size[2] = {6, 4};
             Held img(ovCreateImage(size, 3, nullptr, -1, 0));
             return ovSaveImage(img, path.c_str(), OV_SAVE_SCRATCH);
         }},
        {"document", "notes.txt",
         [](const std::string &path) {
             return DocumentWriter::writeFile(path, DocumentWriter::contents(DocumentWriter::Kind::Text, "new"));
         }},
    };
}

class OvFreshFiles : public testing::Test {
protected:
    void SetUp() override { oldMask = ::umask(kUmask); }
    void TearDown() override { ::umask(oldMask); }
    QString at(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    mode_t oldMask = 0;
};

// The teacher's private document or picture, saved again, stays private, in its group.
TEST_F(OvFreshFiles, AReplacedFileOfOnesOwnKeepsItsPermissionsAndGroup)
{
    const gid_t group = ::geteuid() == 0 ? kOtherGroup : ::getegid();
    for (const Writer &w : writers()) {
        SCOPED_TRACE(w.name);
        const QString path = at(QString::fromLatin1(w.file));
        writeFile(path, "old", 0600);
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), uid_t(-1), group), 0);
        ASSERT_EQ(w.write(QFile::encodeName(path).toStdString()), 0);
        const struct stat st = entry(path);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(st.st_gid, group);
        EXPECT_NE(contents(path), "old");
        ASSERT_TRUE(QFile::remove(path));
    }
}

// A link at the name (planted or not) and another account's file are replaced by a file of the
// umask's mode; the link's target keeps its bytes and mode.
TEST_F(OvFreshFiles, ALinkOrAnotherAccountsFileLendsNoPermissions)
{
    const QString secret = at("secret.txt"), target = at("saved.txt");
    writeFile(secret, "marks", 0600);
    ASSERT_TRUE(QFile::link(secret, target));
    ASSERT_EQ(ov::FreshFile::replace(QFile::encodeName(target).toStdString(), "new", 3), 0);
    EXPECT_TRUE(S_ISREG(entry(target).st_mode));
    EXPECT_EQ(entry(target).st_mode & 07777, 0666u & ~kUmask);
    EXPECT_EQ(contents(target), "new");
    EXPECT_EQ(contents(secret), "marks");
    EXPECT_EQ(entry(secret).st_mode & 07777, 0600u);

    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to lay out another account's file";
    const QString theirs = at("theirs.txt");
    writeFile(theirs, "theirs", 0600);
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), kOtherOwner, kOtherGroup), 0);
    ASSERT_EQ(ov::FreshFile::replace(QFile::encodeName(theirs).toStdString(), "new", 3), 0);
    const struct stat st = entry(theirs);
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~kUmask);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_gid, ::getegid());
}

// A writer that goes on to another file leaves the one it published; the one it made next and
// never published goes with it.
TEST_F(OvFreshFiles, MakingAnotherFileKeepsThePublishedOne)
{
    const QString first = at("first.txt"), second = at("second.txt");
    {
        ov::FreshFile file;
        ASSERT_EQ(file.create(QFile::encodeName(first).toStdString()), 0);
        ASSERT_EQ(file.writeAll("kept", 4), 0);
        ASSERT_EQ(file.endWriting(), 0);
        ASSERT_EQ(file.publish(), 0);
        ASSERT_EQ(file.create(QFile::encodeName(second).toStdString()), 0);
        EXPECT_EQ(contents(first), "kept");
    }
    EXPECT_EQ(contents(first), "kept");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"first.txt"});
}

// What another program does at the name between the write's start and its publishing, and where
// the file then goes: a name chosen as free never replaces what took it and goes on to the next
// free one; a name the user said to replace gives up only the file it had when the write began.
TEST_F(OvFreshFiles, APublishedNameReplacesOnlyWhatItMayAndElseTakesTheNextFreeOne)
{
    using Claim = ov::FreshFile::Claim;
    const struct {
        const char *what;
        const char *name;
        Claim claim;
        const char *before;               // at the name when the write begins, if anything
        std::function<void(const QString &)> meanwhile; // at the name before the file is published
        int result;
        const char *goes;                 // where the file is then ("" none)
    } cases[] = {
        {"a free name", "a.jpg", Claim::FreeName, nullptr, [](const QString &) {}, 0, "a.jpg"},
        {"a free name taken meanwhile", "a.jpg", Claim::FreeName, nullptr,
         [](const QString &p) { writeFile(p, "theirs", 0644); }, 0, "a_001.jpg"},
        {"a free name taken before", "a.jpg", Claim::FreeName, "theirs", [](const QString &) {}, 0, "a_001.jpg"},
        {"a name in a series taken meanwhile", "a_001.jpg", Claim::FreeName, nullptr,
         [this](const QString &p) {
             writeFile(p, "theirs", 0644);
             writeFile(at("a_002.jpg"), "theirs too", 0644);
         },
         0, "a_003.jpg"},
        {"a name to replace", "b.txt", Claim::Replace, "older", [](const QString &) {}, 0, "b.txt"},
        {"a name to replace given another file meanwhile", "b.txt", Claim::Replace, "older",
         [this](const QString &p) {
             writeFile(at("other"), "theirs", 0644);
             ASSERT_TRUE(::rename(QFile::encodeName(at("other")).constData(), QFile::encodeName(p).constData()) == 0);
         },
         EEXIST, ""},
        {"a name to replace, empty when the write began, taken meanwhile", "c.txt", Claim::Replace, nullptr,
         [](const QString &p) { writeFile(p, "theirs", 0644); }, 0, "c_001.txt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case in a folder of its own.
        for (const QString &name : QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            ASSERT_TRUE(QFile::remove(at(name)));
        const QString target = at(QString::fromLatin1(c.name));
        if (c.before)
            writeFile(target, c.before, 0644);
        {
            ov::FreshFile file;
            ASSERT_EQ(file.create(QFile::encodeName(target).toStdString(), 0666, c.claim), 0);
            ASSERT_EQ(file.writeAll("ours", 4), 0);
            ASSERT_EQ(file.endWriting(), 0);
            c.meanwhile(target);
            const QByteArray atTarget = contents(target);
            EXPECT_EQ(file.publish(), c.result);
            if (*c.goes) {
                EXPECT_EQ(QString::fromStdString(file.path()), at(QString::fromLatin1(c.goes)));
                EXPECT_EQ(contents(at(QString::fromLatin1(c.goes))), "ours");
            }
            if (at(QString::fromLatin1(c.goes)) != target)
                EXPECT_EQ(contents(target), atTarget) << "what took the name was replaced";
        }
        // Nothing hidden is left beside the names.
        for (const QString &name : QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            EXPECT_FALSE(name.startsWith('.')) << name.toStdString();
    }
}

// The whole write of a file into folder, as the account that runs it: 0, or the step that failed.
int handIn(const std::string &folder)
{
    ov::FreshFile file;
    if (file.create(folder + "/work.txt") != 0)
        return 1;
    if (file.writeAll("homework", 8) != 0 || file.sync() != 0 || file.endWriting() != 0)
        return 2;
    if (file.publish() != 0)
        return 3;
    return file.syncName() == 0 ? 0 : 4;
}

// A folder one may write into but not list takes a file: a student's into the teacher's hand-in
// folder (as root), or the account's own write-only folder.
TEST_F(OvFreshFiles, AFolderThatCannotBeListedTakesAFile)
{
    const QString folder = at("hand-in");
    const std::string local = QFile::encodeName(folder).toStdString();
    if (::geteuid() == 0) {
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        makeFolder(folder, kTeacher, kTeacher, 0733);
        EXPECT_EQ(asAccount(kStudent, false, [&] { return handIn(local); }), 0);
    } else {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(local.c_str(), 0333), 0);
        EXPECT_EQ(handIn(local), 0);
        ASSERT_EQ(::chmod(local.c_str(), 0755), 0);
    }
    EXPECT_EQ(contents(QDir(folder).filePath("work.txt")), "homework");
}

// The inodes of the entries of a folder, by name.
std::map<QString, ino_t> inodes(const QString &folder)
{
    std::map<QString, ino_t> out;
    for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        out[name] = entry(QDir(folder).filePath(name)).st_ino;
    return out;
}

// The teacher's writer gives up a file it made in the class folder (a write failed) while a
// classmate keeps swapping a file of their own with it: the classmate's file stays, every time.
TEST_F(OvFreshFiles, AWriterGivingUpItsFileNeverRemovesTheOneAClassmateSwapsIn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as two other accounts";
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString share = at("share");
    makeFolder(share, 0, kClass, 02770);
    const std::string sShare = QFile::encodeName(share).toStdString();
    const std::string notes = sShare + "/notes.txt";

    constexpr int kTries = 40;
    int removed = 0;
    for (int t = 0; t < kTries; ++t) {
        SCOPED_TRACE(t);
        const QString essay = QStringLiteral("essay-%1.txt").arg(t);
        const std::string sEssay = sShare + "/" + QFile::encodeName(essay).toStdString();
        ASSERT_EQ(asAccount(kStudent, true, [&] {
                      const int fd = ::open(sEssay.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0640);
                      return fd >= 0 && ::write(fd, "Ben's essay", 11) == 11 && ::close(fd) == 0 ? 0 : 1;
                  }),
                  0);
        const ino_t students = inodes(share).at(essay);

        // The writer, as the teacher: makes its file, says its name, and removes it when told.
        int named[2], told[2];
        ASSERT_EQ(::pipe(named), 0);
        ASSERT_EQ(::pipe(told), 0);
        const pid_t writer = ::fork();
        if (writer == 0) {
            ::close(named[0]);
            ::close(told[1]);
            if (!become(kTeacher, true))
                ::_exit(100);
            ov::FreshFile file;
            if (file.create(notes) != 0 || file.writeAll("notes", 5) != 0)
                ::_exit(101);
            const std::string own = file.path().substr(file.path().find_last_of('/') + 1) + "\n";
            char go = 0;
            if (::write(named[1], own.data(), own.size()) != ssize_t(own.size()) || ::read(told[0], &go, 1) != 1)
                ::_exit(102);
            file.remove();
            ::_exit(0);
        }
        ::close(named[1]);
        ::close(told[0]);
        std::string own;
        char c = 0;
        while (::read(named[0], &c, 1) == 1 && c != '\n')
            own += c;
        ::close(named[0]);
        ASSERT_FALSE(own.empty()) << "the writer made no file";
        const ino_t teachers = inodes(share).at(QFile::decodeName(own.c_str()));
        {
            const NameSwapper swapper(kStudent, true, sShare, own, QFile::encodeName(essay).toStdString());
            EXPECT_TRUE(waitByClock([&] { return swapper.swaps() > 0; })) << "the classmate swaps nothing";
            EXPECT_EQ(::write(told[1], "x", 1), 1);
            ::close(told[1]);
            int status = -1;
            ASSERT_TRUE(waitByClock([&] { return ::waitpid(writer, &status, WNOHANG) == writer; }));
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        const auto after = inodes(share);
        std::optional<QString> kept;
        bool teachersLeft = false;
        for (const auto &[name, inode] : after) {
            if (inode == students)
                kept = name;
            teachersLeft = teachersLeft || inode == teachers;
            EXPECT_TRUE(name.startsWith(QLatin1String("essay-")) || name == QFile::decodeName(own.c_str()))
                << name.toStdString() << " was left in the class folder";
        }
        ASSERT_TRUE(kept.has_value()) << "the classmate's essay was removed";
        EXPECT_EQ(contents(QDir(share).filePath(*kept)), "Ben's essay");
        removed += teachersLeft ? 0 : 1;
        for (const auto &[name, inode] : after)
            QFile::remove(QDir(share).filePath(name));
    }
    EXPECT_GT(removed, 0) << "the writer's own file was never removed";
}

} // namespace
