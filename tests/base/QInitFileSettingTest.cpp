/*
 * Checks how QInitFileSetting fills its public fields from an ini file when it is made and writes
 * them back when it goes out of scope. Tests therefore put the object in an inner block, end the
 * block so that the save runs, and then look at the file through a QSettings of their own or as
 * raw bytes. The IniTest fixture supplies a fresh path per case and a default folder that is never
 * created. The later tests cover files that are absent, malformed, unwritable or not regular
 * files, with a Qt message handler catching what is logged.
 */
#include "BuildTraits.h"
#include "QInitFileSetting.h"
#include "StartupLanguage.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using Field = std::function<QVariant(const QInitFileSetting &)>;

// One trip of a key: stored in the file, loaded into the field, saved again. The three values are
// kept apart because loading may correct a value and saving may change its type.
struct Row
{
    const char *key;
    // Returns a QVariant so that int and QString members fit in the same table.
    Field field;
    QVariant stored;   // invalid: key missing from an otherwise present file
    QVariant loaded;   // the field after loading
    QVariant saved;    // the value written back; invalid: the key is not written
};

// Holds a temporary folder with one numbered subfolder per case, so cases of one test never share
// an ini file.
class IniTest : public ::testing::Test
{
protected:
    // A file of its own per case: QSettings caches files by name, size and time.
    QString ini() const { return dir.filePath(QStringLiteral("%1/Lumaro.ini").arg(caseNumber)); }
    // Makes the folder but not the file, so a case that stores nothing starts without an ini.
    // SetUp has already called it once, so a loop that calls it again runs its first case in
    // folder 2.
    void nextCase()
    {
        ++caseNumber;
        QDir().mkpath(QFileInfo(ini()).path());
    }
    void SetUp() override { nextCase(); }
    int caseNumber = 0;
    // The default folder handed to the settings object. It is only a path: nothing in the fixture
    // creates it, which lets tests check that loading does not either.
    QString work() const { return dir.filePath(QStringLiteral("docs/ovard files")); }
    // The local QSettings writes its changes to disk when it is destroyed at the end of the call,
    // so the file is complete before a settings object opens it.
    void store(const char *key, const QVariant &value)
    {
        QSettings s(ini(), QSettings::IniFormat);
        s.setValue(QStringLiteral("/system/videoSize"), 0);  // the file exists even when `key` is missing
        // Comes after the line above so that a row for /system/videoSize itself replaces the 0. An
        // invalid value stores nothing, which is how a row asks for a missing key.
        if (value.isValid())
            s.setValue(QString::fromLatin1(key), value);
    }
    // A key that is absent gives an invalid QVariant, whose toInt() is 0 and whose toString() is
    // empty. Use contains() where absent and empty must be told apart.
    QVariant read(const char *key) const
    {
        return QSettings(ini(), QSettings::IniFormat).value(QString::fromLatin1(key));
    }
    QTemporaryDir dir;
};

// The lambda captures nothing and names the member directly, so a misspelt field fails to compile.
#define F(member) [](const QInitFileSetting &s) { return QVariant(s.member); }

// Runs every row through load, compare, save and reread, then checks that the rows cover the whole
// key table.
TEST_F(IniTest, EveryKeyRoundTrips)
{
    const QString existing = dir.filePath(QStringLiteral("pictures"));
    // Never created, so it stands for a folder that was saved once and has since been removed.
    // Loading then falls back to the default folder and saves that instead.
    const QString vanished = dir.filePath(QStringLiteral("gone"));
    ASSERT_TRUE(QDir().mkpath(existing));
    const QString def = work();

    // A missing number loads as 0 here, not as its table default, because the file itself exists.
    // Out of range values are either cut or replaced: jpegquanlity 250 becomes 100, but 0 and -5
    // become 75; location 9 becomes 3 and -4 becomes 0. m_whiteboardfile is text in memory and a
    // number in the file, so "abc" loads unchanged and is saved as 0. The lowest int is spelt as a
    // subtraction because 2147483648 does not fit an int literal.
    const std::vector<Row> rows = {
        {"/Capture/Path", F(capturePath), existing, existing, existing},
        {"/Capture/Path", F(capturePath), vanished, def, def},
        {"/Capture/Path", F(capturePath), QString(), def, def},
        {"/Capture/Format", F(captureFormat), 3, 3, 3},
        {"/Capture/AudioSel", F(audioSel), -1, -1, -1},
        {"/Capture/AudioSel", F(audioSel), {}, 0, 0},
        {"/Capture/AudioSel", F(audioSel), -2147483647 - 1, -1, -1},
        {"/Capture/name", F(captureName), QString(), "Video", "Video"},
        {"/Capture/name", F(captureName), "Clip", "Clip", "Clip"},
        {"/Picture/Path", F(picturePath), existing, existing, existing},
        {"/Picture/Path", F(picturePath), vanished, def, def},
        {"/Picture/Path", F(picturePath), {}, def, def},
        {"/Picture/Format", F(pictureFormat), 5, 1, 1},
        {"/Picture/Format", F(pictureFormat), 0, 1, 1},
        {"/Picture/faxwebsite", F(faxwebsite), "http://www.example.org", "http://www.example.org",
         "http://www.example.org"},
        {"/Picture/faxwebsite", F(faxwebsite), QString(), "http://www.", "http://www."},
        {"/Picture/emailaddress", F(emailaddress), "a@b.c", "a@b.c", "a@b.c"},
        {"/Picture/emailaddress", F(emailaddress), {}, "name@example.com", "name@example.com"},
        {"/Picture/temppath", F(temppath), "/t", "/t", "/t"},
        {"/Picture/imagename", F(imagename), QString(), "Resim", "Resim"},
        {"/Picture/imagename", F(imagename), "/p/2024.jpg", "/p/2024.jpg", "/p/2024.jpg"},
        {"/Picture/jpegquanlity", F(jpegquanlity), 0, 75, 75},
        {"/Picture/jpegquanlity", F(jpegquanlity), 250, 100, 100},
        {"/Picture/jpegquanlity", F(jpegquanlity), 1, 1, 1},
        {"/Picture/jpegquanlity", F(jpegquanlity), 100, 100, 100},
        {"/Picture/jpegquanlity", F(jpegquanlity), -5, 75, 75},
        {"/Picture/m_whiteboardfile", F(m_whiteboardfile), "abc", "abc", 0},
        {"/Picture/m_whiteboardfile", F(m_whiteboardfile), "12", "12", 12},
        {"/Picture/m_whiteboardname", F(m_whiteboardname), "board", "board", "board"},
        {"/Picture/showNumImage", F(showNumImage), "7", "7", "7"},
        {"/system/lanuage", F(lanuage), 13, 13, 13},
        {"/system/lanuage", F(lanuage), {}, 0, 0},
        {"/system/location", F(location), -4, 0, 0},
        {"/system/location", F(location), 9, 3, 3},
        {"/system/location", F(location), 2, 2, 2},
        {"/system/videoSize", F(videoSize), 4, 4, 4},
        {"/system/videoSize", F(videoSize), 2147483647, 255, 255},
        {"/system/videoSize", F(videoSize), -7, 0, 0},
        {"/system/videoOutPic", F(videoOutPic), 1, 1, 1},
        {"/system/videoOutPic", F(videoOutPic), {}, 0, 0},
        {"/videoProperty/str_birght", F(str_birght), "11", "11", "11"},
        {"/videoProperty/str_contarst", F(str_contarst), "22", "22", "22"},
        {"/videoProperty/str_sharp", F(str_sharp), "33", "33", "33"},
        {"/videoProperty/str_exposure", F(str_exposure), "-4", "-4", "-4"},
        {"/videoProperty/str_twovaual", F(str_twovaual), "128", "128", "128"},
    };

    // A set, since most keys have several rows and one is enough to count as covered.
    std::set<std::string> covered;
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.key) + " = " + r.stored.toString().toStdString());
        covered.insert(r.key);
        nextCase();
        store(r.key, r.stored);
        {
            QInitFileSetting s(ini(), def);
            // Compared as text because a number read from an ini file can come back as a string: 3
            // and "3" must count as equal.
            EXPECT_EQ(r.field(s).toString(), r.loaded.toString());
        }
        // Read after the block above has ended, since the save happens there.
        EXPECT_EQ(read(r.key).toString(), r.saved.toString());
    }
    EXPECT_FALSE(QFileInfo::exists(vanished)) << "a vanished folder is not made again";
    EXPECT_FALSE(QFileInfo::exists(def)) << "the default folder is not made by loading";

    std::set<std::string> all;
    for (const IniKey &k : QInitFileSetting::Keys(SettingsKeySet::Usb))
        all.insert(k.key);
    // Equality works both ways: a key added to the table without a row fails here, and so does a
    // row whose key the table lacks.
    EXPECT_EQ(covered, all);
}

// With no file at all the table defaults apply, unlike a key missing from a present file:
// videoOutPic is 2 here but 0 there, and lanuage is -1 but 0 there.
TEST_F(IniTest, WithoutAFileTheTableDefaultsHoldAndAreWritten)
{
    {
        QInitFileSetting s(ini(), work());
        EXPECT_EQ(s.videoOutPic, 2);
        EXPECT_EQ(s.lanuage, -1);
        // The load rules do not touch a default: a stored 0 would load as 1, while the default 0
        // stays 0 and is saved as 0.
        EXPECT_EQ(s.pictureFormat, 0);
        EXPECT_EQ(s.jpegquanlity, 75);
        EXPECT_EQ(s.audioSel, 0);
        EXPECT_EQ(s.picturePath, work());
        EXPECT_EQ(s.capturePath, work());
        // Empty here, although an empty value stored in a file loads as "Resim".
        EXPECT_EQ(s.imagename, QString());
        EXPECT_EQ(s.captureName, QString());
        EXPECT_EQ(s.m_whiteboardfile, QStringLiteral("0"));
        EXPECT_EQ(s.m_whiteboardname, QStringLiteral("whiteboard"));
        EXPECT_EQ(s.faxwebsite, QStringLiteral("http://www."));
    }
    ASSERT_TRUE(QFileInfo::exists(ini()));
    QSettings written(ini(), QSettings::IniFormat);
    EXPECT_EQ(written.value(QStringLiteral("/system/videoOutPic")).toInt(), 2);
    EXPECT_EQ(written.value(QStringLiteral("/Picture/Format")).toInt(), 0);
    EXPECT_EQ(written.value(QStringLiteral("/system/lanuage")).toInt(), -1);
    EXPECT_EQ(written.value(QStringLiteral("/Picture/Path")).toString(), work());
    // Loading and saving must not add this key, even to a file the program makes itself.
    EXPECT_FALSE(written.contains(QStringLiteral("/Picture/showNumImage")));
    // The path was saved as text just above, yet the folder must not appear on disk.
    EXPECT_EQ(QDir(work()).exists(), false);
}

// A key added to the table meets files written before it existed: there it keeps its default,
// while a value the file holds, 0 included, is read as the first keys' values are; what is
// saved reads back the same. The first keys' rule (0 for a missing number) stays beside it.
TEST_F(IniTest, AnAddedKeyMissingFromTheFileKeepsItsDefault)
{
    using Q = QInitFileSetting;
    // Built like an added key with default 2 and then switched to the older rule, so the same
    // default gives 0 when the key is missing.
    IniKey firstRule = IniKey::AddedNumber("/system/videoOutPic", &Q::videoOutPic, 2);
    firstRule.missing = IniKey::Missing::Zero;
    const std::vector<IniKey> keys = {
        IniKey::AddedNumber("/system/location", &Q::location, 2, IniKey::Load::Location),
        IniKey::AddedText("/Picture/m_whiteboardname", &Q::m_whiteboardname, "whiteboard"),
        firstRule,
    };
    // number, text and old are what the file holds, invalid meaning not stored; the three Read
    // members are what must be loaded.
    struct Case { const char *name; QVariant number, text, old; int numberRead; QString textRead; int oldRead; };
    // In the first row both numbers are missing and both have default 2: location keeps 2 while
    // videoOutPic reads 0. In the last row location 9 is cut to 3 by its load rule, while
    // videoOutPic has no such rule and keeps its 3.
    const Case cases[] = {
        {"missing", {}, {}, {}, 2, "whiteboard", 0},
        {"present", 1, "board", 1, 1, "board", 1},
        {"present zero", 0, "", 0, 0, "", 0},
        {"present, cut by its load rule", 9, "b", 3, 3, "b", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        nextCase();
        store("/system/location", c.number);
        store("/Picture/m_whiteboardname", c.text);
        store("/system/videoOutPic", c.old);
        {
            QInitFileSetting s(ini(), work(), keys);
            EXPECT_EQ(s.location, c.numberRead);
            EXPECT_EQ(s.m_whiteboardname.toStdString(), c.textRead.toStdString());
            EXPECT_EQ(s.videoOutPic, c.oldRead);
        }
        // The corrected value is what gets saved, so the 9 of the last case is 3 in the file.
        EXPECT_EQ(read("/system/location").toInt(), c.numberRead);
        EXPECT_EQ(read("/Picture/m_whiteboardname").toString().toStdString(), c.textRead.toStdString());
        // A second object loads what the first one saved. This catches a value that is loaded
        // rightly once but changes on the next start.
        QInitFileSetting again(ini(), work(), keys);
        EXPECT_EQ(again.location, c.numberRead) << "saved, then read back";
        EXPECT_EQ(again.m_whiteboardname.toStdString(), c.textRead.toStdString()) << "saved, then read back";
    }
}

TEST_F(IniTest, ShowNumImageIsNeverOverwritten)
{
    store("/Picture/showNumImage", "9");
    {
        QInitFileSetting s(ini(), work());
        s.showNumImage = QStringLiteral("1");
        // The control: 42 arriving in the file proves that the save ran, so the unchanged
        // showNumImage is not just a save that never happened.
        s.jpegquanlity = 42;
    }
    EXPECT_EQ(read("/Picture/showNumImage").toString(), QStringLiteral("9"));
    EXPECT_EQ(read("/Picture/jpegquanlity").toInt(), 42);
}

// One teacher's session never writes the file beside the program; it only starts a user
// who has no settings yet, and the user's own file wins from then on.
TEST_F(IniTest, TheSharedFileOnlySuppliesFirstValues)
{
    const QString shared = dir.filePath(QStringLiteral("program/Lumaro.ini"));
    QDir().mkpath(QFileInfo(shared).path());
    {
        // In a block so that QSettings has written the file before its bytes are taken below.
        QSettings s(shared, QSettings::IniFormat);
        s.setValue(QStringLiteral("/Picture/jpegquanlity"), 60);
        s.setValue(QStringLiteral("/system/lanuage"), 1);
    }
    QFile sharedFile(shared);
    ASSERT_TRUE(sharedFile.open(QIODevice::ReadOnly));
    // The raw bytes are compared later, so even a rewrite with equal values in another order or
    // layout would show.
    const QByteArray before = sharedFile.readAll();
    sharedFile.close();
    // Neither this file nor its folders exist yet; the settings object has to make them when it
    // saves.
    const QString own = dir.filePath(QStringLiteral("user/Lumaro/Lumaro.ini"));
    {
        QInitFileSetting s(own, work(), shared);
        // 60 and 1 come from the shared file, since the defaults would be 75 and -1.
        EXPECT_EQ(s.jpegquanlity, 60);
        EXPECT_EQ(s.lanuage, 1);
        // Differs from both the shared 60 and the default 75, so the checks below can tell which
        // source a value came from.
        s.jpegquanlity = 90;
    }
    ASSERT_TRUE(sharedFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(sharedFile.readAll(), before);
    EXPECT_EQ(QSettings(own, QSettings::IniFormat).value(QStringLiteral("/Picture/jpegquanlity")).toInt(), 90);
    QInitFileSetting again(own, work(), shared);
    EXPECT_EQ(again.jpegquanlity, 90);
}

// A file that cannot be parsed counts as no file: nothing is picked out of it, and the save
// replaces it.
TEST_F(IniTest, AMalformedFileGivesTheDefaults)
{
    QFile f(ini());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first header lacks its closing bracket. The 50 stands under a sound header and is in
    // range, so getting 75 below shows that the file is dropped as a whole. The \x02 escape ends
    // at the g; a word starting with a to f there would be taken into the escape.
    f.write("[system\nlanuage=5\n\x01\x02garbage=\n[Picture]\njpegquanlity=50\n");
    f.close();
    // Static because the handler must be a plain function pointer, so its lambda cannot capture a
    // local. It outlives the test run, hence the clear().
    static QStringList logged;
    logged.clear();
    const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
        logged << m;
    });
    {
        QInitFileSetting s(ini(), work());
        EXPECT_EQ(s.lanuage, -1);
        EXPECT_EQ(s.jpegquanlity, 75);
        EXPECT_EQ(s.videoOutPic, 2);
    }
    // The handler is process-wide, so the old one is put back once the object has both loaded and
    // saved. The list then holds the messages of both steps.
    qInstallMessageHandler(previous);
    // Read as missing, then written over with sound values.
    EXPECT_EQ(logged, QStringList{QStringLiteral("settings: cannot read %1, using the defaults").arg(ini())});
    QSettings written(ini(), QSettings::IniFormat);
    EXPECT_EQ(written.status(), QSettings::NoError);
    EXPECT_EQ(written.value(QStringLiteral("/Picture/jpegquanlity")).toInt(), 75);
    EXPECT_EQ(written.value(QStringLiteral("/system/lanuage")).toInt(), -1);
}

TEST_F(IniTest, AnUnwritableFileIsLoggedNotFatal)
{
    // The settings file would live below a plain file, so it cannot be made.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    // Opening for writing is what creates the empty file; nothing needs to be written to it.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    static QStringList logged;
    logged.clear();
    const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
        logged << m;
    });
    {
        QInitFileSetting s(dir.filePath(QStringLiteral("blocker/Lumaro.ini")), work());
        EXPECT_EQ(s.videoOutPic, 2);
    }
    qInstallMessageHandler(previous);
    // An assertion, because the next line indexes the list and must not run when it is empty.
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].startsWith(QStringLiteral("settings: cannot write")));
}

// A password an older version kept in clear leaves the user's file as soon as either
// program starts (not at exit, so no crash leaves it behind) and is never written back;
// the Wi-Fi program keeps it in memory to move it into the keyring. The file is the user's alone.
TEST_F(IniTest, AnOldPasswordLeavesTheFileAtStartAndTheFileIsTheUsersAlone)
{
    const struct {
        const char *name;
        BuildTraits traits;
        bool keptInMemory;
    } cases[] = {{"usb", BuildTraits::usb(), false}, {"wifi", BuildTraits::wifi(), true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared outside the inner block, so it outlasts the settings object and covers its load
        // and its save.
        BuildTraits::TestGuard guard(c.traits);
        nextCase();
        store("/system/wifiPass", QStringLiteral("old-clear-pass"));
        // Opened up to group and others on purpose, so the check below shows that loading narrows
        // the rights of a file that already exists.
        ASSERT_TRUE(QFile::setPermissions(ini(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                     | QFile::ReadOther));
        // Reads the bytes on disk, because a QSettings could answer from its cache. A failed open
        // gives an empty array.
        auto fileText = [this] {
            QFile f(ini());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        {
            QInitFileSetting s(ini(), work());
            EXPECT_EQ(s.wifiPassFound, c.keptInMemory ? QStringLiteral("old-clear-pass") : QString());
            // Taken while the object is still alive, so the removal cannot be owed to the save at
            // its end.
            const QByteArray running = fileText();
            EXPECT_FALSE(running.contains("wifiPass"));
            EXPECT_FALSE(running.contains("old-clear-pass"));
            // Also rules out an empty read, which would pass the two checks above.
            EXPECT_TRUE(running.contains("videoSize")) << "the other keys stay";
            // Qt reports the rights of the current user beside those of the owner, so the User
            // flags are expected although they are never set separately.
            EXPECT_EQ(QFile::permissions(ini()), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser
                                                     | QFile::WriteUser);
        }
        EXPECT_FALSE(fileText().contains("old-clear-pass"));
    }
    // A file made by the program is made for its user only.
    nextCase();
    { QInitFileSetting s(ini(), work()); }
    ASSERT_TRUE(QFileInfo::exists(ini()));
    EXPECT_EQ(QFile::permissions(ini()), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

// Only a regular file of sane size is read or written: a FIFO under the name would block
// the start for good (and SIGTERM with it), a huge file would be read whole. Each reader of
// the file at start sees such a file as missing, says so, and the thing stays as it was.
TEST_F(IniTest, AFileThatIsNoRegularFileCountsAsMissing)
{
    // Each entry puts something other than an ordinary settings file at the given path and returns
    // false if it could not.
    const struct {
        const char *name;
        std::function<bool(const QString &)> make;
    } things[] = {
        {"fifo", [](const QString &p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }},
        {"folder", [](const QString &p) { return QDir().mkpath(p); }},
        {"oversize", [](const QString &p) {
             QFile f(p);
             if (!f.open(QIODevice::WriteOnly))
                 return false;
             // Readable settings at the head of a file then stretched to 2 MiB. A reader that took
             // it anyway would give 13, not the -1 expected of a missing file.
             f.write("[system]\nlanuage=13\n");
             return f.resize(2 * 1024 * 1024);
         }},
    };
    // Both return text so that one loop can run them. The first also destroys its object inside
    // the call, so the save meets the odd file too.
    const struct {
        const char *name;
        std::function<QString(const QString &)> read;
    } readers[] = {
        {"record", [this](const QString &p) {
             QInitFileSetting s(p, work());
             return QString::number(s.lanuage);
         }},
        {"start language", [](const QString &p) { return StartupLanguageId(p, 0x0409); }},
    };
    static QStringList logged;
    const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
        logged << m;
    });
    for (const auto &t : things) {
        for (const auto &r : readers) {
            SCOPED_TRACE(std::string(t.name) + " / " + r.name);
            nextCase();
            logged.clear();
            ASSERT_TRUE(t.make(ini()));
            // Runs in its own thread so that a blocked open shows as a timeout instead of stopping
            // the whole test. The async policy is needed: a deferred task would not start until
            // get().
            auto read = std::async(std::launch::async, r.read, ini());
            const bool answered = read.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
            if (!answered) {
                // Lets a reader blocked in the FIFO's open go, so the test ends.
                const int fd = ::open(QFile::encodeName(ini()).constData(), O_WRONLY | O_NONBLOCK);
                // A non-blocking open for writing releases a reader waiting on the FIFO and fails
                // at once if there is none. Closing it then gives that reader the end of the file,
                // so get() below can return.
                if (fd >= 0)
                    ::close(fd);
            }
            const QString value = read.get();
            EXPECT_TRUE(answered) << "the start hangs";
            // With no usable file the record keeps its lanuage default of -1, and the start
            // language is 1 for the 0x0409 passed in.
            EXPECT_EQ(value, std::string(r.name) == "record" ? QStringLiteral("-1") : QStringLiteral("1"))
                << "read as missing";
            // Safe to read only after get(), when the reader's thread has finished adding to the
            // list.
            EXPECT_TRUE(logged.join('\n').contains(ini())) << "said why";
            const QFileInfo after(ini());
            // The FIFO must be neither a folder nor a regular file, so one replaced by a saved ini
            // would fail the next check.
            EXPECT_EQ(after.isDir(), std::string(t.name) == "folder");
            EXPECT_EQ(after.isFile(), std::string(t.name) == "oversize");
        }
    }
    qInstallMessageHandler(previous);
}

} // namespace
