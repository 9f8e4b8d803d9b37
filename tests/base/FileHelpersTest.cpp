/*
 * Checks the helpers that classify file names and those that create, number, remove and probe
 * files and folders. The name tests are tables of strings and need no files. The folder tests
 * share a fixture that gives each test its own temporary directory, and they build their paths
 * from it. The last two probe the same question from two sides: one watches that asking whether a
 * file can be written opens nothing, the other compares the answer with a real rename done by
 * another account.
 */
#include "BuildTraits.h"
#include "FileHelpers.h"
#include "OtherAccounts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(FileNameTest, NameTests)
{
    struct Case { const char *name; bool image, bmpOrPng, xml; };
    // The image test wants the dot and an ending wholly in lower or upper case, so a.Jpg and a.pNg
    // fail. The BMP or PNG test ignores case and needs no dot, which is why snapPNG passes. The
    // XML test takes lower case only.
    const Case cases[] = {
        {"a.jpg", true, false, false},      {"a.PNG", true, true, false},
        {"a.BMP", true, true, false},       {"a.Jpg", false, false, false},
        {"a.jpeg", false, false, false},    {"a.gif", false, false, false},
        {"a.pNg", false, true, false},      {"snapPNG", false, true, false},
        {"jpg", false, false, false},       {"", false, false, false},
        {"a.xml", false, false, true},      {"a.XML", false, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IsImageFileName(c.name), c.image) << c.name;
        EXPECT_EQ(IsBmpOrPngFileName(c.name), c.bmpOrPng) << c.name;
        EXPECT_EQ(IsXmlFileName(c.name), c.xml) << c.name;
    }
}

TEST(FileNameTest, TheWifiProgramAlsoTakesFiveUpperCaseEndings)
{
    const BuildTraits::TestGuard wifi(BuildTraits::wifi());
    const struct {
        const char *name;
        // The added endings count in upper case only: a.TIF passes and a.tif does not. The usual
        // ones remain, as a.png shows.
        bool image;
    } cases[] = {{"a.TIF", true}, {"a.tif", false}, {"a.GIF", true}, {"a.PCX", true}, {"a.RAS", true},
                 {"a.TGA", true}, {"a.tga", false}, {"a.jpeg", false}, {"a.Png", false}, {"a.png", true}};
    for (const auto &c : cases)
        EXPECT_EQ(IsImageFileName(c.name), c.image) << c.name;
}

TEST(FileNameTest, IsDigitString)
{
    struct Case { QString text; bool digits; };
    // An empty text counts as digits, so a caller that needs a number must check for emptiness
    // itself. Full-width digits are refused although Unicode classes them as digits.
    const Case cases[] = {
        {"", true}, {"0", true}, {"007", true}, {"1234567890", true},
        {"1 2", false}, {"-1", false}, {"1.5", false}, {" 1", false}, {"1a", false},
        {QString::fromUtf8("１２"), false},  // full-width digits
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsDigitString(c.text), c.digits) << c.text.toStdString();
}

class FolderTest : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running without a directory.
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
    QString path(const QString &rel) const { return tmp.filePath(rel); }
    // Makes an empty file; its folder must exist already. The ASSERT leaves only this function, so
    // the test marks the failure and goes on.
    void touch(const QString &rel) const
    {
        QFile f(path(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << rel.toStdString();
    }
    QTemporaryDir tmp;
};

TEST_F(FolderTest, NextVideoFileIndex)
{
    struct Case { QStringList files; int index; };
    // Two avi files give 3 although Vedio_2 is free, so avi files of other names count too. A lone
    // Vedio_2.avi also gives 3, so a number in use is not handed out again. The text file does not
    // count.
    const Case cases[] = {
        {{}, 1},
        {{"Vedio_1.avi", "other.avi"}, 3},
        {{"Vedio_2.avi"}, 3},
        {{"Vedio_1.avi", "notes.txt"}, 2},
    };
    int n = 0;
    for (const Case &c : cases) {
        // A folder for each case keeps the files of one from changing the index of the next.
        const QString folder = QString("case%1").arg(n++);
        ASSERT_TRUE(QDir(tmp.path()).mkdir(folder));
        for (const QString &f : c.files)
            touch(folder + "/" + f);
        EXPECT_EQ(NextVideoFileIndex(path(folder)), c.index) << c.files.join(",").toStdString();
    }

    // Asking for an index also makes the missing folder.
    EXPECT_EQ(NextVideoFileIndex(path("new")), 1);
    EXPECT_TRUE(QDir(path("new")).exists());
    EXPECT_EQ(NextVideoFileIndex(path("no/such")), 1);  // only one level is made
    EXPECT_FALSE(QDir(path("no")).exists());
}

TEST_F(FolderTest, CreateFolderPath)
{
    CreateFolderPath(path("a/b/c"));
    EXPECT_TRUE(QDir(path("a/b/c")).exists());

    // The file name at the end is left off and only the folders before it are made; a dot inside
    // the path, as in y.d, does not end it.
    CreateFolderPath(path("x/y.d/z/photo.jpg"));
    EXPECT_TRUE(QDir(path("x/y.d/z")).exists());
    EXPECT_FALSE(QFileInfo::exists(path("x/y.d/z/photo.jpg")));

    touch("a/b/c/keep.txt");
    CreateFolderPath(path("a/b/c"));
    EXPECT_TRUE(QFileInfo::exists(path("a/b/c/keep.txt")));
}

TEST_F(FolderTest, RemoveFileIfExistsReportsTheRemoval)
{
    touch("file.txt");
    EXPECT_TRUE(RemoveFileIfExists(path("file.txt")));
    EXPECT_FALSE(QFileInfo::exists(path("file.txt")));
    // False means that nothing was removed, which includes a file that was never there.
    EXPECT_FALSE(RemoveFileIfExists(path("file.txt")));

    // A folder exists but cannot be removed as a file.
    ASSERT_TRUE(QDir(tmp.path()).mkdir("folder"));
    EXPECT_FALSE(RemoveFileIfExists(path("folder")));
    EXPECT_TRUE(QDir(path("folder")).exists());
}

TEST_F(FolderTest, RemoveFolderRecursivelyRemovesOnlyThatFolder)
{
    ASSERT_TRUE(QDir(tmp.path()).mkpath("parent/tree/sub/deeper"));
    ASSERT_TRUE(QDir(tmp.path()).mkpath("outside"));
    touch("parent/tree/a.txt");
    touch("parent/tree/.hidden");
    touch("parent/tree/sub/b.txt");
    touch("parent/tree/sub/deeper/c.txt");
    touch("outside/precious.txt");
    // A link to a folder outside the tree: the removal must delete the link itself and not go
    // through it to precious.txt.
    ASSERT_TRUE(QFile::link(path("outside"), path("parent/tree/sub/link")));

    EXPECT_TRUE(RemoveFolderRecursively(path("parent/tree")));
    EXPECT_FALSE(QFileInfo::exists(path("parent/tree")));
    EXPECT_TRUE(QDir(path("parent")).exists());  // the emptied parent stays
    EXPECT_TRUE(QFileInfo::exists(path("outside/precious.txt")));

    // A missing folder counts as success, unlike in RemoveFileIfExists, while an empty path is
    // refused.
    EXPECT_TRUE(RemoveFolderRecursively(path("parent/tree")));  // already gone
    EXPECT_FALSE(RemoveFolderRecursively(QString()));
}

// Whether a document can be saved at a name, asked before a long recognition: the folder decides
// and nothing at the name is opened, so a link planted there leads the check nowhere.
TEST_F(FolderTest, CanWriteFileAtOpensNothingAtTheName)
{
    ASSERT_TRUE(QDir(tmp.path()).mkpath("private"));
    touch("private/marks.txt");
    touch("old.txt");
    ASSERT_TRUE(QDir(tmp.path()).mkdir("folder.txt"));
    ASSERT_TRUE(QFile::link(path("private/marks.txt"), path("planted.txt")));
    ASSERT_TRUE(QFile::link(path("nowhere/x.txt"), path("dangling.txt")));
    const struct {
        const char *name;
        bool writable;
    } cases[] = {
        {"new.txt", true},     {"old.txt", true},    {"planted.txt", true},      {"dangling.txt", true},
        {"folder.txt", false}, {"nowhere/x.txt", false}, {"old.txt/x.txt", false},
    };
    // The watch starts after the files are made, so their creation leaves no events. Being
    // non-blocking, the read below returns at once with EAGAIN if nothing touched the file;
    // otherwise it would wait forever.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(path("private/marks.txt")).constData(), IN_ALL_EVENTS), 0);
    for (const auto &c : cases)
        EXPECT_EQ(CanWriteFileAt(path(QString::fromLatin1(c.name))), c.writable) << c.name;
    char events[4096];
    EXPECT_EQ(::read(watch, events, sizeof events), -1) << "the file a planted link leads to was opened";
    EXPECT_EQ(errno, EAGAIN);
    ::close(watch);
}

// In a sticky class folder another account's file cannot be replaced, however open its mode: the
// check says so before the recognition, as the save would find after it. One's own file, a new
// name, and the folder owner's view say yes.
TEST_F(FolderTest, CanWriteFileAtRefusesAnotherAccountsFileInAStickyFolder)
{
    using namespace other_accounts;
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as two other accounts";
    // QTemporaryDir makes its folder for the owner alone, so the other accounts could not even
    // reach the share inside it.
    ASSERT_EQ(::chmod(QFile::encodeName(tmp.path()).constData(), 0755), 0);
    const QString share = path("share");
    // 03770 is the sticky bit 01000, the set-group bit 02000 and 0770. The class may add files,
    // but the sticky bit lets only a file's owner, the folder's owner or root replace one.
    makeFolder(share, 0, kClass, 03770);
    const auto make = [&](uid_t account, const char *name) {
        const std::string at = QFile::encodeName(QDir(share).filePath(QString::fromLatin1(name))).toStdString();
        return asAccount(account, true, [&] {
            // Open to the class whatever the umask.
            const int fd = ::open(at.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0660);
            // Mode 0660 lets the class write to the file, so a refusal must come from the sticky
            // folder and not from the file's own mode.
            return fd >= 0 && ::fchmod(fd, 0660) == 0 && ::close(fd) == 0 ? 0 : 1;
        });
    };
    ASSERT_EQ(make(kStudent, "theirs.txt"), 0);
    ASSERT_EQ(make(kTeacher, "mine.txt"), 0);
    const struct {
        const char *name;
        bool writable;
    } cases[] = {{"theirs.txt", false}, {"mine.txt", true}, {"new.txt", true}};
    for (const auto &c : cases) {
        const QString at = QDir(share).filePath(QString::fromLatin1(c.name));
        // The fresh file lies in the same folder, so the rename meets the folder's sticky rule
        // just as a save would.
        const std::string sAt = QFile::encodeName(at).toStdString(), sFresh = sAt + ".fresh";
        // 1: the check says yes; 2: a file made beside it takes its name.
        const int answer = asAccount(kTeacher, true, [&] {
            const int says = CanWriteFileAt(at) ? 1 : 0;
            const int fd = ::open(sFresh.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            const int takes = fd >= 0 && ::close(fd) == 0 && ::rename(sFresh.c_str(), sAt.c_str()) == 0 ? 2 : 0;
            ::unlink(sFresh.c_str());
            return says | takes;
        });
        // Both bits must agree: 3 for a yes that holds, 0 for a refusal that holds. A 1 would be a
        // promise the save cannot keep, and a 2 a needless refusal.
        EXPECT_EQ(answer, c.writable ? 3 : 0) << c.name << ": 1 the check says yes, 2 the save succeeds";
    }
}

} // namespace
