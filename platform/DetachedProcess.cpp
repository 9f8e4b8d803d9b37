/*
 * Checks a program's path, then starts it detached or hands it to the test handler. The checks
 * come first, so a handler sees only paths that passed them, and its result is returned as it is.
 */
#include "DetachedProcess.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {
DetachedProcess::Handler &handler()
{
    // Made on first use, so it exists however early SetHandler() is called.
    static DetachedProcess::Handler h;
    return h;
}
}

bool DetachedProcess::Start(const QString &absolutePath, const QStringList &args)
{
    const QFileInfo info(absolutePath);
    if (absolutePath.isEmpty() || !QDir::isAbsolutePath(absolutePath)) {
        qWarning() << "not starting a program without an absolute path:" << absolutePath;
        return false;
    }
    if (!info.isFile() || !info.isExecutable()) {
        qWarning() << "program missing or not executable:" << absolutePath;
        return false;
    }
    if (handler())
        return handler()(absolutePath, args);
    if (!QProcess::startDetached(absolutePath, args)) {
        qWarning() << "program did not start:" << absolutePath;
        return false;
    }
    return true;
}

void DetachedProcess::SetHandler(Handler h)
{
    handler() = std::move(h);
}
