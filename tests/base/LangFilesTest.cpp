// Checks the shipped language packages: the installed one answers every id
// the sources ask for, and the built-in copy keeps its fixed layout.

#include "LangPackage.h"

#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Root of the source tree, taken from the environment. It is empty when the variable is unset;
// SetUp then fails and the test body does not run, so no test looks for its files under "/res".
QString sourceDir()
{
    return qEnvironmentVariable("LUMARO_SOURCE_DIR");
}

QString installedPackage()
{
    return sourceDir() + "/res/lang/lang.xml";
}

QString builtinPackage()
{
    return sourceDir() + "/res/img/resource/static/lang.xml";
}

// One entry of a language. A child element missing from the XML leaves its field empty, because a
// null QDomElement has empty text.
struct Item
{
    QString id;
    QString text;
    QString abbr;
    QString describe;
};

struct Language
{
    QString id;
    QString name;
    // Kept in file order, which the tests compare position by position.
    QList<Item> items;
};

// Read with Qt's DOM, independently of the program's own reader.
QList<Language> readPackage(const QString &path)
{
    QFile file(path);
    // An unreadable file and malformed XML both give an empty list; the callers catch that with
    // their size checks.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QDomDocument doc;
    if (!doc.setContent(&file))
        return {};
    QList<Language> languages;
    for (QDomElement l = doc.documentElement().firstChildElement(); !l.isNull();
         l = l.nextSiblingElement()) {
        Language language{l.attribute("id"), l.attribute("name"), {}};
        for (QDomElement i = l.firstChildElement(); !i.isNull(); i = i.nextSiblingElement()) {
            language.items.append({i.firstChildElement("ID").text(), i.firstChildElement("Lang").text(),
                                   i.firstChildElement("Abbr").text(),
                                   i.firstChildElement("Describe").text()});
        }
        languages.append(language);
    }
    return languages;
}

// Every STRING_ id named by the program's sources and XML layouts.
QMap<QString, QString> idsUsedBySources()
{
    static const QRegularExpression idPattern("STRING_[A-Za-z0-9_]+");
    QMap<QString, QString> used;  // id -> first file naming it
    const QString root = sourceDir();
    QDirIterator it(root, {"*.cpp", "*.h", "*.xml"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(root).relativeFilePath(path);
        // The tests name ids that are absent on purpose, such as STRING_UNKNOWN, so they must not
        // count as used. Build output and hidden folders are left out too.
        if (rel.startsWith("build") || rel.startsWith('.') || rel.startsWith("tests/"))
            continue;
        // Of the XML files only those under res/ count, and not the language packages: they list
        // the ids themselves, so reading them would turn each listed id into a used one.
        if (rel.endsWith(".xml") && (!rel.startsWith("res/") || rel.endsWith("/lang.xml")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString content = QString::fromUtf8(file.readAll());
        // Matches anywhere in the file, comments included. insert replaces an earlier value, so an
        // id found in several files keeps the path visited last.
        for (auto m = idPattern.globalMatch(content); m.hasNext();)
            used.insert(m.next().captured(), rel);
    }
    return used;
}

// Parsed languages are shared by the whole process, so they are cleared before and after each
// test; otherwise a package parsed by one test could answer the lookups of the next.
class LangFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(sourceDir().isEmpty()) << "LUMARO_SOURCE_DIR is not set";
        ResetLanguagesForTest();
    }
    void TearDown() override { ResetLanguagesForTest(); }
};

TEST_F(LangFilesTest, EveryIdTheSourcesUseHasChineseAndEnglishText)
{
    const QMap<QString, QString> used = idsUsedBySources();
    ParseLangXml(installedPackage().toUtf8());
    for (const char *language : {"0", "1"}) {
        ASSERT_EQ(SelectLanguage(language), 1) << language;
        for (auto it = used.cbegin(); it != used.cend(); ++it) {
            // GetLangString answers an unknown id with a fallback text, which would pass for a
            // translation here. FindLangItemText returns no value instead, so a missing text and
            // an empty one both fail.
            const std::optional<QByteArray> text = FindLangItemText(it.key().toUtf8());
            EXPECT_TRUE(text && !text->isEmpty())
                << it.key().toStdString() << " (used in " << it.value().toStdString()
                << ") has no text in language " << language
                << "; add it to tools/lang-texts.tsv and run python3 tools/lang-gen.py";
        }
    }
}

TEST_F(LangFilesTest, InstalledPackageKeepsTheTellingTexts)
{
    ParseLangXml(installedPackage().toUtf8());
    struct Case { const char *id; const char *zh; const char *en; };
    const Case cases[] = {
        {"STRING_TITLE", "提示", "Tip "},
        {"STRING_CONECTCOM", "请连接好高拍仪设备", "Please connect portable scanner device "},
        {"STRING_EXITTIP", "是否退出软件?", "If exit or not？"},
        {"STRING_ExitYes", "是", "Yes "},
        {"STRING_ExitNo", "否", "No "},
        {"STRING_MakeSure", "确认", "confirm"},
        {"STRING_OCRPath", "识别结果保存路径", "OCR result Path"},
        {"STRING_Error", "错误", "Error"},
    };
    for (const Case &c : cases) {
        // Selecting both languages in each case also exercises switching back and forth over one
        // parsed package. Texts are compared exactly, trailing blanks included, as in "Tip ".
        ASSERT_EQ(SelectLanguage("0"), 1);
        EXPECT_EQ(GetLangString(c.id), QString::fromUtf8(c.zh)) << c.id;
        ASSERT_EQ(SelectLanguage("1"), 1);
        EXPECT_EQ(GetLangString(c.id), QString::fromUtf8(c.en)) << c.id;
    }
}

TEST_F(LangFilesTest, EverySystemLanguageHasEveryText)
{
    const QList<Language> languages = readPackage(installedPackage());
    ASSERT_GE(languages.size(), 2);
    const Language &english = languages[1];
    ASSERT_EQ(english.id, "1");

    QSet<QString> ids;
    for (const Language &l : languages)
        ids.insert(l.id);
    for (const char *id : {"0", "1", "3", "4", "5", "8", "9", "11", "12", "13", "14", "-1"})
        EXPECT_TRUE(ids.contains(id)) << "language " << id << " missing";

    for (const Language &l : languages) {
        // Stops on a different count, since the loop below indexes both lists with the same i.
        // Each language must have the same ids at the same positions as English; entries with an
        // empty id are spacers and need no text.
        ASSERT_EQ(l.items.size(), english.items.size()) << l.id.toStdString();
        EXPECT_FALSE(l.name.isEmpty());
        for (int i = 0; i < l.items.size(); ++i) {
            EXPECT_EQ(l.items[i].id, english.items[i].id) << l.id.toStdString() << " item " << i;
            if (!l.items[i].id.isEmpty()) {
                EXPECT_FALSE(l.items[i].text.trimmed().isEmpty())
                    << l.id.toStdString() << " " << l.items[i].id.toStdString();
            }
        }
    }
}

TEST_F(LangFilesTest, BuiltinCopyKeepsItsLayoutAndItsTextsStayInstalled)
{
    const QList<Language> builtin = readPackage(builtinPackage());
    const QList<Language> installed = readPackage(installedPackage());
    ASSERT_EQ(builtin.size(), 2);
    ASSERT_GE(installed.size(), 2);
    const QString names[] = {QString::fromUtf8("简体中文"), "English"};

    for (int l = 0; l < 2; ++l) {
        const Language &lang = builtin[l];
        SCOPED_TRACE(lang.id.toStdString());
        EXPECT_EQ(lang.id, QString::number(l));
        EXPECT_EQ(lang.name, names[l]);
        // Of the 222 items 23 are spacers, which leaves 199 with an id; 199 distinct ids therefore
        // mean that none occurs twice. Stopping on another count also keeps the index into
        // builtin[0] below in range.
        ASSERT_EQ(lang.items.size(), 222);
        EXPECT_EQ(lang.items[0].id, "ID");
        EXPECT_EQ(lang.items[0].text, names[l]);

        QSet<QString> distinct;
        int spacers = 0, spacersWithText = 0;
        QMap<QString, QString> installedTexts;
        for (const Item &item : installed[l].items)
            installedTexts.insert(item.id, item.text);  // keeps the last; ids are unique
        for (int i = 0; i < lang.items.size(); ++i) {
            const Item &item = lang.items[i];
            EXPECT_TRUE(item.abbr.isEmpty() && item.describe.isEmpty()) << item.id.toStdString();
            EXPECT_EQ(item.id, builtin[0].items[i].id) << "item " << i;
            if (item.id.isEmpty()) {
                ++spacers;
                spacersWithText += item.text.isEmpty() ? 0 : 1;
                continue;
            }
            distinct.insert(item.id);
            // The installed package may hold further items, but an id of the built-in copy must
            // have the same text in both.
            EXPECT_EQ(installedTexts.value(item.id), item.text) << item.id.toStdString();
        }
        EXPECT_EQ(distinct.size(), 199);
        EXPECT_EQ(spacers, 23);
        EXPECT_EQ(spacersWithText, 1);
    }
    // The first spacer is the one an empty id finds: it has no text.
    ParseLangXml(builtinPackage().toUtf8());
    ASSERT_EQ(SelectLanguage("1"), 1);
    EXPECT_EQ(GetLangString(""), QString());
    EXPECT_TRUE(GetLangString("STRING_SOFTNAME").startsWith("Pravix"));
}

} // namespace
