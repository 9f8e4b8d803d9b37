#pragma once

#include "BuildTraits.h"

#include <QString>

// The program: one instance, the user's language, the camera check, the main window and
// the event loop. Returns the exit code.
int LumaroMain(int argc, char **argv, const BuildTraits &traits);

// The language id the program starts in: "/system/lanuage" of the settings file at
// `iniPath`, or, when that is "-1" or there is no (readable) file, the id of the system's
// LANGID. An existing file without the key gives an empty id.
QString StartupLanguageId(const QString &iniPath, quint16 systemLangId);
// The language id of a Windows LANGID: "0" Simplified Chinese, "1" English, ...
QString LanguageIdForLangId(quint16 langId);

// Installs Qt's own translation: Chinese for "0", none otherwise.
void LoadTranslator(const QString &languageId);
