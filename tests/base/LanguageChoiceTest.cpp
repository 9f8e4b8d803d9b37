/*
 * Tests how the language is chosen at start: the system locale becomes a language number, the
 * number becomes a package id, the settings file can override it, and an id the package lacks
 * falls back to English. Two further tests cover the translation of Qt's own button texts and the
 * guard that swaps the build traits for the length of a block.
 */
#include "BuildTraits.h"
#include "LangPackage.h"
#include "StartupLanguage.h"
#include "SystemLanguage.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(LanguageChoice, AMissingLanguageStartsInEnglish)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lang.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<Language_package>"
               "<Language id=\"0\" name=\"zh\"><Item><ID>STRING_TITLE</ID><Lang>Zh</Lang></Item></Language>"
               "<Language id=\"1\" name=\"English\"><Item><ID>STRING_TITLE</ID><Lang>Tip</Lang></Item></Language>"
               "</Language_package>");
    // The QFile lives to the end of the test, so it must be closed here for the text to reach the
    // disk before parsing.
    file.close();
    SetLangPackagePathForTest(path);
    // "7" and the empty id are not in the package, so both load "1"; the returned id tells what
    // was loaded, not what was asked.
    const struct {
        const char *asked, *loaded, *title;
    } cases[] = {{"0", "0", "Zh"}, {"7", "1", "Tip"}, {"", "1", "Tip"}, {"1", "1", "Tip"}};
    for (const auto &c : cases) {
        ResetLanguagesForTest();
        EXPECT_EQ(LoadStartupLanguage(QString::fromLatin1(c.asked)), QString::fromLatin1(c.loaded)) << c.asked;
        EXPECT_EQ(GetLangString(QStringLiteral("STRING_TITLE")), QString::fromLatin1(c.title)) << c.asked;
    }
    ResetLanguagesForTest();
    SetLangPackagePathForTest(QString());
}

TEST(LanguageChoice, LocaleToLangIdToLanguageId)
{
    const struct
    {
        const char *locale;
        quint16 langId;
        const char *id;
    } rows[] = {
        {"zh_CN", 0x0804, "0"},  {"en_US", 0x0409, "1"},  {"fr_FR", 0x040C, "3"},  {"de_DE", 0x0407, "4"},
        {"el_GR", 0x0408, "5"},  {"ja_JP", 0x0411, "8"},  {"ko_KR", 0x0412, "9"},  {"pl_PL", 0x0415, "11"},
        {"pt_PT", 0x0816, "12"}, {"ru_RU", 0x0419, "13"}, {"es_ES", 0x040A, "14"}, {"ar_SA", 0x0401, "-1"},
        // Only the exact values are recognised; every other one is English.
        {"en_GB", 0x0809, "1"},  {"pt_BR", 0x0416, "1"},  {"zh_TW", 0x0404, "1"},  {"de_AT", 0x0C07, "1"},
        {"ar_EG", 0x0C01, "1"},  {"it_IT", 0x0410, "1"},  {"C", 0x0409, "1"},
    };
    for (const auto &r : rows) {
        // Two steps: locale to Windows language number, then number to package id. The whole
        // number counts, region included: 0x0816 for pt_PT gives "12", while 0x0416 for pt_BR
        // gives "1".
        const quint16 langId = SystemLanguage::LangIdFromLocale(QLocale(QString::fromLatin1(r.locale)));
        EXPECT_EQ(langId, r.langId) << r.locale;
        EXPECT_EQ(LanguageIdForLangId(langId), QString::fromLatin1(r.id)) << r.locale;
    }
}

TEST(LanguageChoice, StartupLanguageFromTheSettingsFile)
{
    QTemporaryDir dir;
    int n = 0;
    // -1 in the file hands the choice to the system: 0x0804 then gives "0", and 0x0401 gives "-1"
    // because that is its own id. The empty id from a file without the key ends up as English once
    // LoadStartupLanguage gets it.
    const struct
    {
        const char *content;  // null: no file
        quint16 system;
        const char *id;
    } cases[] = {
        {nullptr, 0x0412, "9"},
        {nullptr, 0x0809, "1"},
        {"[system]\nlanuage=13\n", 0x0804, "13"},
        {"[system]\nlanuage=-1\n", 0x0804, "0"},
        {"[system]\nlanuage=-1\n", 0x0401, "-1"},
        // A file without the key: an empty id, whatever the system says.
        {"[Capture]\nAudioSel=0\n", 0x0804, ""},
        // A malformed file counts as missing.
        {"[system\nlanuage=13\n", 0x040C, "3"},
    };
    for (const auto &c : cases) {
        // A file of its own per case: QSettings caches files by name, size and time.
        const QString ini = dir.filePath(QStringLiteral("%1/Lumaro.ini").arg(++n));
        QDir().mkpath(QFileInfo(ini).path());
        if (c.content) {
            QFile f(ini);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        EXPECT_EQ(StartupLanguageId(ini, c.system), QString::fromLatin1(c.id))
            << (c.content ? c.content : "(no file)");
    }
}

TEST(LanguageChoice, TranslatorMakesQtButtonsChinese)
{
    int argc = 1;
    char name[] = "app_language_test";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);

    const auto cancelText = [] {
        // A new box for each call, so that its buttons are created with the translator loaded at
        // that moment. The '&' only marks the shortcut key and is removed before comparing.
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        return box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&'));
    };
    // Taken before any translator is loaded; loading "1" after "0" must bring back exactly this
    // text.
    const QString english = cancelText();
    LoadTranslator(QStringLiteral("0"));
    EXPECT_TRUE(cancelText().startsWith(QStringLiteral("取消"))) << cancelText().toStdString();
    LoadTranslator(QStringLiteral("1"));
    EXPECT_EQ(cancelText(), english);
}

TEST(BuildTraits, TestGuardRestoresThePreviousSet)
{
    ASSERT_EQ(BuildTraits::current().workFolderName, QStringLiteral("ovard files"));
    {
        // Lives only for the inner block; once it is destroyed, the earlier traits are current
        // again.
        BuildTraits::TestGuard guard(BuildTraits::wifi());
        EXPECT_EQ(BuildTraits::current().workFolderName, QStringLiteral("telvo files"));
        EXPECT_FALSE(BuildTraits::current().checkCameraAtStart);
    }
    EXPECT_EQ(BuildTraits::current().workFolderName, QStringLiteral("ovard files"));
}

} // namespace
