#pragma once

#include <QUrl>

#include <functional>

// Opens a file, folder or web link with the desktop's handler (xdg-open).
class ShellOpen
{
public:
    using Handler = std::function<bool(const QUrl &)>;

    // A local path or a URL; true when the desktop took it.
    static bool Open(const QUrl &target);
    static bool OpenPath(const QString &localPath);

    // Tests: route openings to `handler`; an empty handler restores the desktop's.
    static void SetHandler(Handler handler);
};
