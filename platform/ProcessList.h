#pragma once

#include <QString>

// Finds running programs by scanning /proc; no external tool, no waiting.
class ProcessList
{
public:
    // True when a process other than this one runs a program whose file name is `name`
    // (compared with the file name of its executable and of its first argument).
    // `procRoot` lets tests point the scan at a prepared folder.
    static bool IsProgramRunning(const QString &name, const QString &procRoot = QStringLiteral("/proc"));
};
