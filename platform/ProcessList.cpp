/*
 * Each entry of the process root whose name is a number is taken as a process id and tested for
 * the wanted name, first through its `exe` link, then through the first argument in its `cmdline`.
 * The scan stops at the first match. The calling process is skipped, so a program can ask about
 * other copies of itself.
 */
#include "ProcessList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString fileNameOf(const QByteArray &path)
{
    return QFileInfo(QString::fromLocal8Bit(path)).fileName();
}

bool processRuns(const QString &dir, const QString &name)
{
    const QFileInfo exe(dir + QStringLiteral("/exe"));
    if (exe.isSymLink()) {
        QString target = exe.symLinkTarget();
        // A replaced executable shows as "path (deleted)".
        if (target.endsWith(QStringLiteral(" (deleted)")))
            target.chop(10);
        if (QFileInfo(target).fileName() == name)
            return true;
    }
    // The link of another user's process may be unreadable, so the command line is a second
    // chance.
    QFile cmdline(dir + QStringLiteral("/cmdline"));
    if (cmdline.open(QIODevice::ReadOnly)) {
        const QByteArray args = cmdline.read(4096);
        // Arguments are separated by NUL bytes: "/usr/bin/app\0-x" gives "/usr/bin/app", and
        // without a NUL the whole read counts.
        const QByteArray first = args.left(args.indexOf('\0') < 0 ? args.size() : args.indexOf('\0'));
        if (!first.isEmpty() && fileNameOf(first) == name)
            return true;
    }
    return false;
}

} // namespace

bool ProcessList::IsProgramRunning(const QString &name, const QString &procRoot)
{
    if (name.isEmpty())
        return false;
    const QString self = QString::number(QCoreApplication::applicationPid());
    const QDir root(procRoot);
    const QStringList entries = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        entry.toLongLong(&numeric);
        if (!numeric || entry == self)
            continue;
        if (processRuns(root.filePath(entry), name))
            return true;
    }
    return false;
}
