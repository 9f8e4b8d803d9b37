/*
 * One temporary folder per process is made on first use and kept in a function-local static,
 * together with a lock file that marks its owner as alive. Cleaning up at a later start matches
 * folders by name pattern and owner, then tries each one's lock: getting it means the owner is
 * gone. Folders without a lock are judged by whether the program runs at all.
 */
#include "TempFolder.h"

#include "ProcessList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <QtDebug>

#include <unistd.h>

#include <memory>

namespace {
constexpr QLatin1String kPattern("Lumaro-XXXXXX");
constexpr QLatin1String kOwnerLock("owner.lock");

// The folder and the lock that says its owner lives; the lock goes first.
struct OwnedFolder {
    std::unique_ptr<QTemporaryDir> dir;
    // Members are destroyed in reverse order, so the lock file is released before QTemporaryDir
    // removes the folder around it.
    std::unique_ptr<QLockFile> owner;
};

OwnedFolder makeFolder()
{
    OwnedFolder folder;
    folder.dir = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(kPattern));
    if (!folder.dir->isValid()) {
        qWarning("temporary folder: %s", qPrintable(folder.dir->errorString()));
        return folder;
    }
    QFile::setPermissions(folder.dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    folder.owner = std::make_unique<QLockFile>(folder.dir->filePath(kOwnerLock));
    folder.owner->setStaleLockTime(0); // only a dead owner makes it stale, never its age
    // A failed lock is only logged; the folder is still used.
    if (!folder.owner->tryLock(0))
        qWarning("temporary folder: no owner lock in %s", qPrintable(folder.dir->path()));
    return folder;
}

const OwnedFolder &ownFolder()
{
    static const OwnedFolder folder = makeFolder();
    return folder;
}

bool ownerGone(const QString &folder, bool programRuns)
{
    const QString lockPath = QDir(folder).filePath(kOwnerLock);
    if (!QFileInfo(lockPath).isFile())
        return !programRuns; // made by a copy that kept no lock
    QLockFile owner(lockPath);
    owner.setStaleLockTime(0);
    return owner.tryLock(0); // a stale lock is taken over, a live one refused
}
} // namespace

QString TempFolder::Path()
{
    const OwnedFolder &folder = ownFolder();
    return folder.dir->isValid() ? folder.dir->path() : QString();
}

QString TempFolder::File(const QString &name)
{
    const QString folder = Path();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(name);
}

int TempFolder::RemoveAbandoned(const QString &root, const QString &procRoot)
{
    // Path() makes this process's folder if there is none yet. Both sides are compared in
    // canonical form, so a link in the temporary path cannot hide a match.
    const QString own = QFileInfo(Path()).canonicalFilePath();
    const bool programRuns = ProcessList::IsProgramRunning(QStringLiteral("Lumaro"), procRoot)
                             || ProcessList::IsProgramRunning(QStringLiteral("Lumaro_wifi"), procRoot);
    // "Lumaro-XXXXXX" without its last six characters is "Lumaro-"; the six question marks below
    // stand for the random part.
    const QString prefix = QString(kPattern).chopped(6);
    int removed = 0;
    const QFileInfoList entries =
        QDir(root).entryInfoList({prefix + QStringLiteral("??????")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink() || !entry.isDir() || entry.ownerId() != ::getuid()
            || entry.canonicalFilePath() == own)
            continue;
        if (!ownerGone(entry.absoluteFilePath(), programRuns))
            continue;
        if (QDir(entry.absoluteFilePath()).removeRecursively())
            ++removed;
        else
            qWarning("temporary folder: could not remove %s", qPrintable(entry.absoluteFilePath()));
    }
    return removed;
}
