#pragma once

#include <QString>

// Selects the language `id` from lang.xml beside the program; false when not found.
bool LoadLanguage(const QString &id);
// The text of `textId` in the current language, or the fixed fallback text.
QString GetLangString(const QString &textId);
