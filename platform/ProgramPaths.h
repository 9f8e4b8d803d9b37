#pragma once

#include <QString>

#include <optional>

// Where the program finds and keeps its files. lang.xml, tql.png and the companion programs
// are looked up in the program folder; Lumaro.ini lives there too unless that folder is not
// writable, then in the user's config folder. Scratch files go to the per-user data folder.
class ProgramPaths
{
public:
    static QString ProgramFolder();
    // `name` inside the program folder.
    static QString ProgramFile(const QString &name);
    static bool ProgramFolderWritable();
    static QString IniFilePath();
    // The per-user data folder, made when missing.
    static QString DataFolder();

    // Tests: pretend the program lives in `folder` (empty restores the real one) and that
    // the folder is or is not writable (nullopt: check it). Tests run as root, for whom
    // every folder is writable.
    static void SetProgramFolderOverride(const QString &folder);
    static void SetWritableOverride(std::optional<bool> writable);
};
