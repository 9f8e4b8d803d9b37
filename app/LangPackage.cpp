#include "LangPackage.h"

// Answers every lookup with the fallback text until the package reader is in place.
bool LoadLanguage(const QString &)
{
    return false;
}

QString GetLangString(const QString &)
{
    return QStringLiteral("没有此ID的Item!");
}
