/*
 * Tests how a language package is parsed, selected and looked up, with small XML files written to
 * a temporary folder. A test sets the package path, LoadLanguage parses the file if needed and
 * makes one language current, and the lookup functions answer from it; ParseLangXml and
 * SelectLanguage do the two steps separately. Path and parsed languages are shared by the whole
 * process. A language already parsed is not replaced by a later file, so ResetLanguagesForTest has
 * to come before reading it from another one.
 */
#include "LangPackage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// What GetLangString returns for an id it cannot find; GetLangFullString gives an empty string
// there instead.
const char kFallback[] = "没有此ID的Item!";

class LangPackageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ResetLanguagesForTest();
    }
    void TearDown() override
    {
        // The folder is deleted with the fixture, so the path is dropped here to keep later tests
        // from inheriting a file that is gone.
        SetLangPackagePathForTest(QString());
        ResetLanguagesForTest();
    }

    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        // The QFile closes as the function returns, which flushes the data, so the caller can have
        // the file parsed at once.
        return path;
    }

    QTemporaryDir dir;
};

// Joins the parts without escaping, so the arguments must already be valid inside XML.
QByteArray item(const QByteArray &id, const QByteArray &lang, const QByteArray &abbr = {})
{
    return "<Item><ID>" + id + "</ID><Lang>" + lang + "</Lang><Abbr>" + abbr
           + "</Abbr><Describe/></Item>\n";
}

// Two languages; the English one carries the quirks the lookup must keep.
QByteArray twoLanguages(const QByteArray &englishTitle = "Tip ")
{
    // The English part holds two items with an empty id, a duplicate STRING_SAVE, an empty text,
    // children in reverse order and an unknown child element.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Language_package>\n"
           "<Language id=\"0\" name=\"简体中文\">\n"
           + item("ID", "简体中文") + item("STRING_TITLE", "提示")
           + "</Language>\n<Language id=\"1\" name=\"English\">\n"
           + item("ID", "English") + item("", "") + item("", "second spacer")
           + item("STRING_TITLE", englishTitle)
           + item("STRING_SAVE", "Save the picture", "Save")
           + item("STRING_SAVE", "Later duplicate", "Later")
           + item("STRING_EMPTY", "")
           + "<Item><Describe>d</Describe><Abbr></Abbr><Lang>Reversed order</Lang>"
             "<ID>STRING_REVERSED</ID><Other>ignored</Other></Item>\n"
           + "<Item><Describe>d</Describe><Abbr>Rev</Abbr><Lang>Reversed long</Lang>"
             "<ID>STRING_REVERSED_ABBR</ID></Item>\n"
           + "</Language>\n</Language_package>\n";
}

TEST_F(LangPackageTest, LookupKeepsAbbrDuplicateAndOrderRules)
{
    SetLangPackagePathForTest(write("lang.xml", twoLanguages()));
    ASSERT_TRUE(LoadLanguage("1"));

    // text is what GetLangString gives: Abbr if it is not empty, otherwise Lang. full is Lang
    // alone. STRING_SAVE thus gives "Save" and "Save the picture", both from the first of its two
    // entries.
    struct Case { const char *id; QString text; QString full; };
    const Case cases[] = {
        {"STRING_TITLE", "Tip ", "Tip "},                      // blanks kept
        {"STRING_SAVE", "Save", "Save the picture"},         // Abbr wins; first duplicate
        {"STRING_REVERSED", "Reversed order", "Reversed order"},
        {"STRING_REVERSED_ABBR", "Rev", "Reversed long"},
        {"STRING_EMPTY", "", ""},
        {"", "", ""},                                          // the first spacer
        {"ID", "English", "English"},
        {"STRING_UNKNOWN", QString::fromUtf8(kFallback), ""},
        {"string_title", QString::fromUtf8(kFallback), ""},   // ids are case-sensitive
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(GetLangString(c.id), c.text);
        EXPECT_EQ(GetLangFullString(c.id), c.full);
    }
    EXPECT_FALSE(FindLangItemText("STRING_UNKNOWN").has_value());
    // Found but empty differs from not found: an optional without a value does not equal
    // QByteArray().
    EXPECT_EQ(FindLangItemText("STRING_EMPTY"), QByteArray());
}

TEST_F(LangPackageTest, LoadLanguageSwitchesAndUnknownIdKeepsCurrent)
{
    SetLangPackagePathForTest(write("lang.xml", twoLanguages()));
    // Setting the path alone makes no language current, so lookups still give the fallback.
    EXPECT_EQ(GetLangString("STRING_TITLE"), QString::fromUtf8(kFallback));

    ASSERT_TRUE(LoadLanguage("0"));
    EXPECT_EQ(GetLangString("STRING_TITLE"), QString::fromUtf8("提示"));
    ASSERT_TRUE(LoadLanguage("1"));
    EXPECT_EQ(GetLangString("STRING_TITLE"), "Tip ");

    // Neither id is in the package, and a failed load leaves English current. Ids must match
    // exactly, so "1 " with a blank fails as well.
    EXPECT_FALSE(LoadLanguage("13"));
    EXPECT_FALSE(LoadLanguage("-1"));
    EXPECT_EQ(GetLangString("STRING_TITLE"), "Tip ");
    EXPECT_EQ(SelectLanguage("1 "), -1);
    EXPECT_EQ(SelectLanguage("0"), 1);
    EXPECT_EQ(GetLangString("ID"), QString::fromUtf8("简体中文"));
}

TEST_F(LangPackageTest, FirstParsedPackageWinsOverLaterFiles)
{
    SetLangPackagePathForTest(write("first.xml", twoLanguages("First")));
    ASSERT_TRUE(LoadLanguage("1"));
    SetLangPackagePathForTest(write("second.xml", twoLanguages("Second")));
    // Succeeds with the language already parsed; second.xml does not replace it, as the title
    // shows.
    ASSERT_TRUE(LoadLanguage("1"));
    EXPECT_EQ(GetLangString("STRING_TITLE"), "First");
}

TEST_F(LangPackageTest, BadPackageGivesFallbackOrKeepsCurrent)
{
    const QByteArray cases[] = {
        QByteArray(),                                       // missing file
        "",                                                 // empty file
        "<Language_package><Language id=\"1\"><Item>",      // cut short
        "<Other><Language id=\"1\">" + item("STRING_TITLE", "x") + "</Language></Other>",
        "not xml at all",
    };
    int n = 0;
    for (const QByteArray &content : cases) {
        SCOPED_TRACE(content.constData());
        ResetLanguagesForTest();
        // A null QByteArray stands for no file at all, while "" is empty but not null and does get
        // written.
        const QString path = content.isNull() ? dir.filePath("absent.xml")
                                              : write(QString("bad%1.xml").arg(n++), content);
        SetLangPackagePathForTest(path);
        EXPECT_FALSE(LoadLanguage("1"));
        EXPECT_EQ(GetLangString("STRING_TITLE"), QString::fromUtf8(kFallback));

        // After a good load, the bad file leaves that language current.
        ResetLanguagesForTest();
        SetLangPackagePathForTest(write("good.xml", "<Language_package><Language id=\"0\">"
                                                    + item("STRING_TITLE", "提示")
                                                    + "</Language></Language_package>"));
        ASSERT_TRUE(LoadLanguage("0"));
        SetLangPackagePathForTest(path);
        // Asks for "1" because good.xml holds only "0"; a language already parsed would be found
        // without the bad file.
        EXPECT_FALSE(LoadLanguage("1"));
        EXPECT_EQ(GetLangString("STRING_TITLE"), QString::fromUtf8("提示"));
    }
}

// A package that could crash, hang or exhaust the start is refused like a missing one.
TEST_F(LangPackageTest, HostilePackageIsRefusedAsMissing)
{
    auto nested = [](int depth, const QByteArray &inner = {}) {
        return QByteArray("<a>").repeated(depth) + inner + QByteArray("</a>").repeated(depth);
    };
    auto package = [](const QByteArray &insideItem) {
        return "<Language_package><Language id=\"1\"><Item><ID>STRING_TITLE</ID><Lang>Tip</Lang>" + insideItem
               + "</Item></Language></Language_package>";
    };
    const QString folder = dir.filePath("folder/lang.xml");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifo = dir.filePath("fifo/lang.xml");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("fifo")));
    // Opening a FIFO for reading normally blocks until a writer appears, so the loader has to turn
    // it away instead of waiting.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = write("huge.xml", package({}));
    ASSERT_TRUE(QFile::resize(huge, 9 * 1024 * 1024));

    struct Case { const char *name; QString path; bool loads; };
    // The item sits at level 3, so 61 more levels make 64, the deepest that loads; 62 make 65 and
    // are refused. Tags inside comments, CDATA and attribute values must not count: the quoted
    // case has over 200 of them but only 24 real levels.
    const Case cases[] = {
        {"40000 levels", write("deep.xml", package(nested(40000))), false},
        {"61 levels inside an item", write("limit.xml", package(nested(61))), true},
        {"62 levels inside an item", write("over.xml", package(nested(62))), false},
        {"markup in comments, CDATA and attributes",
         write("quoted.xml", package("<Describe a=\"<b>\" c='/>'>" + QByteArray("<!-- <x> -->").repeated(100)
                                     + "<![CDATA[" + QByteArray("<y>").repeated(100) + "]]></Describe>"
                                     + nested(20, "<e/>"))),
         true},
        {"folder", folder, false},
        {"fifo", fifo, false},
        {"over 8 MiB", huge, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without the reset, a package loaded by an earlier case would answer and hide a refusal.
        ResetLanguagesForTest();
        SetLangPackagePathForTest(c.path);
        EXPECT_EQ(LoadLanguage("1"), c.loads);
        EXPECT_EQ(GetLangString("STRING_TITLE"), c.loads ? QString("Tip") : QString::fromUtf8(kFallback));
    }
}

TEST(LangFieldTest, CutsLongTextsAtCharacterBoundary)
{
    const QByteArray han = "中";   // three bytes in UTF-8
    struct Case { QByteArray src; size_t size; QByteArray expected; };
    // size includes the closing NUL, so 200 leaves 199 bytes. 198 letters plus a three-byte
    // character need 201, and the character is dropped whole, leaving 198. A hundred such
    // characters keep 199 / 3 = 66.
    const Case cases[] = {
        {QByteArray(199, 'a'), 200, QByteArray(199, 'a')},
        {QByteArray(200, 'a'), 200, QByteArray(199, 'a')},
        {QByteArray(198, 'a') + han, 200, QByteArray(198, 'a')},
        {QByteArray(196, 'a') + han, 200, QByteArray(196, 'a') + han},
        {QByteArray(197, 'a') + han + han, 200, QByteArray(197, 'a')},
        {QByteArray(254, 'a') + han, 256, QByteArray(254, 'a')},
        {han.repeated(100), 200, han.repeated(66)},
        {QByteArray(), 200, QByteArray()},
    };
    for (const Case &c : cases) {
        char field[256];
        // Filled beforehand so that a missing terminator shows up as extra characters.
        std::memset(field, 'x', sizeof field);
        CopyLangField(field, c.size, c.src.constData());
        EXPECT_EQ(QByteArray(field), c.expected) << c.src.size() << " bytes into " << c.size;
    }
}

TEST_F(LangPackageTest, LongTextsFromFileStayValidUtf8)
{
    // Only one byte of the first Chinese character would still fit, so the text read from the file
    // must end after the 198 letters.
    const QByteArray text = QByteArray(198, 'a') + "中文";
    QByteArray describe = QByteArray(254, 'd') + "文";
    const QByteArray xml = "<Language_package><Language id=\"1\" name=\"English\">"
                           "<Item><ID>STRING_LONG</ID><Lang>" + text + "</Lang><Describe>"
                           + describe + "</Describe></Item></Language></Language_package>";
    ParseLangXml(write("long.xml", xml).toUtf8());
    ASSERT_EQ(SelectLanguage("1"), 1);
    EXPECT_EQ(GetLangString("STRING_LONG"), QString(198, 'a'));
}

} // namespace
