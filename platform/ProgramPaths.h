#pragma once

#include <QString>

// Where the program finds and keeps its files. lang.xml, tql.png and the companion programs
// are looked up in the program folder. Lumaro.ini is each user's own, in the user's config
// folder (a classroom PC has many accounts); a Lumaro.ini beside the program only supplies
// the first values of a user who has none yet and is never written. Scratch files go to the
// per-user data folder, private to the user.
class ProgramPaths
{
public:
    static QString ProgramFolder();
    // `name` inside the program folder.
    static QString ProgramFile(const QString &name);
    // The user's own Lumaro.ini: the one read at start when it exists, and the one written.
    static QString IniFilePath();
    // Lumaro.ini beside the program: the first values for a user who has none yet.
    static QString DefaultsIniPath();
    // The file the settings are read from: the user's own, else the one beside the program
    // when present, else the user's (missing) one.
    static QString IniReadPath();
    // The per-user data folder, made when missing and kept closed to other accounts; empty
    // when that folder exists but is not this user's own.
    static QString DataFolder();

    // Tests: pretend the program lives in `folder` and the user's config folder is
    // `configFolder` (empty restores the real one).
    static void SetProgramFolderOverride(const QString &folder);
    static void SetConfigFolderOverride(const QString &configFolder);
};
