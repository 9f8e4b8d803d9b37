#pragma once

#include <QString>

// The process's private temporary folder (mode 0700, inside the system's temporary folder),
// made on first use and removed with its contents when the process ends. Temporary files
// keep their names inside it ("tempvrex.bmp", "xxx.bmp", ...). The process holds a lock
// file inside it while it lives, so a later start can tell a folder left by a crash.
class TempFolder
{
public:
    // The folder; empty when it could not be made.
    static QString Path();
    // `name` inside the folder.
    static QString File(const QString &name);
    // Removes the folders of this kind in `root` that this user owns and whose owner process
    // is gone: its lock is stale, or it has no lock and no copy of the program runs (looked
    // up in `procRoot`). Never this process's own folder, never a link. The count removed.
    static int RemoveAbandoned(const QString &root, const QString &procRoot = QStringLiteral("/proc"));
};
