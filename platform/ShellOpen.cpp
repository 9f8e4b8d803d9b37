/*
 * Both ways in reject an empty target and then meet in one replaceable handler, with
 * QDesktopServices as the choice while none is set.
 */
#include "ShellOpen.h"

#include <QDesktopServices>

namespace {
ShellOpen::Handler &openHandler()
{
    // Starts out empty, which tests as false in Open.
    static ShellOpen::Handler h;
    return h;
}
}

bool ShellOpen::Open(const QUrl &target)
{
    if (!target.isValid() || target.isEmpty())
        return false;
    if (openHandler())
        return openHandler()(target);
    return QDesktopServices::openUrl(target);
}

bool ShellOpen::OpenPath(const QString &localPath)
{
    if (localPath.isEmpty())
        return false;
    return Open(QUrl::fromLocalFile(localPath));
}

void ShellOpen::SetHandler(Handler h)
{
    openHandler() = std::move(h);
}
