#pragma once

#include <QString>

// The process's private temporary folder (mode 0700, inside the system's temporary folder),
// made on first use and removed with its contents when the process ends. Temporary files
// keep their names inside it ("tempvrex.bmp", "xxx.bmp", ...).
class TempFolder
{
public:
    // The folder; empty when it could not be made.
    static QString Path();
    // `name` inside the folder.
    static QString File(const QString &name);
};
