#include "PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace {
bool ownFolder(const QString &path, struct stat &st)
{
    const QByteArray native = QFile::encodeName(path);
    // lstat: a link planted in place of the folder must not lead elsewhere.
    return !path.isEmpty() && ::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode)
           && st.st_uid == ::geteuid();
}
}

bool PrivateFolder::IsPrivate(const QString &path)
{
    struct stat st;
    return ownFolder(path, st) && (st.st_mode & 077) == 0;
}

bool PrivateFolder::Ensure(const QString &path)
{
    if (path.isEmpty())
        return false;
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return false;
        // A folder made 0700 from the start is never open to others, not even briefly.
        if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    if (!ownFolder(path, st))
        return false;
    if ((st.st_mode & 077) != 0 && ::chmod(QFile::encodeName(path).constData(), 0700) != 0)
        return false;
    return IsPrivate(path);
}
