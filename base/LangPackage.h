#pragma once

// The language package: every visible text is looked up by its id in
// lang.xml beside the executable. One language is current at a time.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

struct LangItem
{
    char ID[200];
    char Lang[200];
    char Abbr[200];
    char Describe[256];
};

struct LangPackage
{
    char id[200];
    char name[200];
    char extra[200];  // always empty; kept for the record's layout
    std::vector<LangItem> items;
};

// Parses lang.xml from the program folder and selects the language `id`.
// True when that language exists; otherwise the current language stays.
bool LoadLanguage(const QString &id);

// Appends the languages of the file to the process-wide package list.
// A file that cannot be read leaves the list unchanged; so does one that is
// no regular file, is over 8 MiB or nests elements deeper than 64 (logged).
void ParseLangXml(const QByteArray &path);
// The same for the package's bytes; false when they were refused as hostile.
bool ParseLangXmlData(QByteArray xml);

// Makes the first package with this id current: 1 when found, -1 when not.
int SelectLanguage(const QByteArray &id);

// The id of the current language; empty while none is.
QByteArray CurrentLanguageId();

// Text of an item in the current language: Abbr when set, else Lang.
std::optional<QByteArray> FindLangItemText(const QByteArray &textId);
// Same, always Lang.
std::optional<QByteArray> FindLangItemLang(const QByteArray &textId);

// The text of `textId` in the current language, or the fixed fallback text
// for an unknown id.
QString GetLangString(const QString &textId);
// Like GetLangString but always Lang; an unknown id gives an empty text.
QString GetLangFullString(const QString &textId);

// Where LoadLanguage looks for the package: the program folder unless a
// test has pointed it elsewhere (an empty path restores the default).
QString LangPackagePath();
void SetLangPackagePathForTest(const QString &path);
// Forgets every parsed package and the current language (tests only).
void ResetLanguagesForTest();

// Copies `src` into a fixed field of `size` bytes, zero-terminated, cut so
// that no UTF-8 character is split.
void CopyLangField(char *dst, size_t size, const char *src);
