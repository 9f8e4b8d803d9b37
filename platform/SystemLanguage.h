#pragma once

#include <QLocale>

#include <optional>

// The user's language as a Windows language id (LANGID): primary language in the low ten
// bits, sub-language above. The language tables of the program are keyed by these values.
class SystemLanguage
{
public:
    // The LANGID of a locale; the C locale counts as US English (0x0409).
    static quint16 LangIdFromLocale(const QLocale &locale);
    // The LANGID of the system locale, or of the locale a test put in its place.
    static quint16 GetSystemDefaultLangID();
    // Tests: answer with `locale` instead of the system's; nullopt restores the system's.
    static void SetLocaleOverride(const std::optional<QLocale> &locale);
};
