/*
 * Chooses the language id to start in, then loads Qt's translation and the program's own texts for
 * it. StartupLanguageId reads the settings file and falls back to the system's LANGID through the
 * table; the two loaders take the id as an argument.
 */
#include "StartupLanguage.h"

#include "LangPackage.h"
#include "QInitFileSetting.h"
#include "StartupLanguagePackage.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTranslator>

namespace {
struct LangIdRow
{
    quint16 langId;
    const char *id;
};

constexpr LangIdRow languageRows[] = {
    {0x0804, "0"},  {0x0409, "1"},  {0x040C, "3"},  {0x0407, "4"},  {0x0408, "5"},  {0x0411, "8"},
    {0x0412, "9"},  {0x0415, "11"}, {0x0816, "12"}, {0x0419, "13"}, {0x040A, "14"}, {0x0401, "-1"},
};
}

QString LanguageIdForLangId(quint16 langId)
{
    // The whole LANGID must match, not just its primary language: 0x0407 gives "4", but 0x0807 has
    // no row and gives "1".
    for (const LangIdRow &row : languageRows)
        if (row.langId == langId)
            return QString::fromLatin1(row.id);
    return QStringLiteral("1");
}

QString StartupLanguageId(const QString &iniPath, quint16 systemLangId)
{
    QString id;
    bool fromFile = false;
    if (QInitFileSetting::IsReadableFile(iniPath)) {
        QSettings settings(iniPath, QSettings::IniFormat);
        // A malformed file counts as missing, as for the settings record.
        if (settings.status() == QSettings::NoError) {
            id = settings.value(QStringLiteral("/system/lanuage")).toString();
            fromFile = true;
        }
    }
    if (!fromFile || id == QLatin1String("-1"))
        id = LanguageIdForLangId(systemLangId);
    return id;
}

void LoadTranslator(const QString &languageId)
{
    // Static because installTranslator keeps the pointer without owning it, so the object must
    // outlive this call.
    static QTranslator translator;
    // An empty name leaves the translator empty, so a switch away from Chinese undoes it.
    [[maybe_unused]] const bool loaded = translator.load(
        languageId == QLatin1String("0") ? QStringLiteral(":/res/img/resource/static/qt_zh_CN.qm") : QString());
    QCoreApplication::installTranslator(&translator);
}

QString LoadStartupLanguage(const QString &languageId)
{
    // The constructor starts the read and Select waits for it, so this call returns only after the
    // read has ended.
    StartupLanguagePackage package(LangPackagePath());
    return package.Select(languageId);
}
