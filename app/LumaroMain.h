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

// Qt refuses to decode pictures above 128 MB by default, which turns away a 36-megapixel
// photo. Both programs and the test harness raise the limit once, at start, for every
// reader in the process (the camera library's loads too).
constexpr int kImageAllocationLimitMb = 1024; // 4 bytes a pixel: about 268 megapixels
void InitImageAllocationLimit();

// Installs Qt's own translation: Chinese for "0", none otherwise.
void LoadTranslator(const QString &languageId);
