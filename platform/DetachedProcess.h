#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Starts a companion program on its own: by absolute path with an argument
// list, never through a shell and never looked up in the current folder.
class DetachedProcess
{
public:
    using Handler = std::function<bool(const QString &program, const QStringList &args)>;

    // True when the program started. A relative path, a missing file or one
    // that is not executable is refused (and logged) without trying.
    static bool Start(const QString &absolutePath, const QStringList &args);

    // Tests: route starts that passed the checks to `handler`; an empty
    // handler restores the real start.
    static void SetHandler(Handler handler);
};
