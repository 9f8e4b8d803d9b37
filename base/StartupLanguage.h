#pragma once

#include <QString>

// The language id the program starts in: "/system/lanuage" of the settings file at
// `iniPath`, or, when that is "-1" or there is no (readable) file, the id of the system's
// LANGID. An existing file without the key gives an empty id.
QString StartupLanguageId(const QString &iniPath, quint16 systemLangId);
// The language id of a Windows LANGID: "0" Simplified Chinese, "1" English, ...
QString LanguageIdForLangId(quint16 langId);

// Installs Qt's own translation: Chinese for "0", none otherwise.
void LoadTranslator(const QString &languageId);

// Loads the language package in `languageId`; when that language is missing, in English
// ("1"), so the program never starts with texts of no language. Returns the id loaded.
QString LoadStartupLanguage(const QString &languageId);
