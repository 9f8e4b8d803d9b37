/*
 * Answers questions about file names and paths, and makes or deletes files and folder trees on
 * disk. The functions keep no state between calls, so each answer describes the disk only at the
 * moment of asking. Folder makers work from the top level down, because a single mkdir adds one
 * level only; the recursive delete works from the bottom up, because rmdir takes only an empty
 * folder. Most failures come back as a plain return value, with errno read where the reason
 * matters.
 */
#include "FileHelpers.h"

#include "BuildTraits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool IsImageFileName(const QString &name)
{
    // Four characters are compared with case kept, so "a.Jpg" and "a.jpeg" (whose last four are
    // "jpeg") both fail.
    return BuildTraits::current().imageFileEndings.contains(name.right(4));
}

bool IsBmpOrPngFileName(const QString &name)
{
    const QString ending = name.right(3).toUpper();
    return ending == QLatin1String("BMP") || ending == QLatin1String("PNG");
}

bool IsXmlFileName(const QString &name)
{
    return name.right(4) == QLatin1String(".xml");
}

bool IsDigitString(const QString &text)
{
    // A sign, blank or decimal point fails as well: "-1" and "1.5" are not digit strings.
    const QByteArray bytes = text.toLocal8Bit();
    for (char c : bytes) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

int NextVideoFileIndex(const QString &folder)
{
    QDir dir(folder);
    if (!dir.exists())
        QDir().mkdir(folder);
    // The count is only a starting guess. With Vedio_1.avi and Vedio_3.avi there, n starts at 3,
    // is taken, and becomes 4; the gap at 2 is not filled.
    int n = dir.entryList({QStringLiteral("*.avi")}).size() + 1;
    while (QFileInfo::exists(dir.filePath(QStringLiteral("Vedio_%1.avi").arg(n))))
        ++n;
    return n;
}

void CreateFolderPath(const QString &path)
{
    if (QFileInfo::exists(path))
        return;
    QString folder = path;
    const qsizetype lastSlash = folder.lastIndexOf(QLatin1Char('/'));
    // The dot counts only after the last slash: "/a/b/x.avi" becomes "/a/b", while "/a/b.c/d"
    // stays whole.
    if (folder.lastIndexOf(QLatin1Char('.')) > lastSlash)
        folder = folder.left(lastSlash);

    QDir dir;
    // Each slash ends one parent: "/a/b/c" gives an empty text (skipped), "/a" and "/a/b". The
    // last level has no slash after it and is made after the loop.
    for (qsizetype i = folder.indexOf(QLatin1Char('/')); i >= 0;
         i = folder.indexOf(QLatin1Char('/'), i + 1)) {
        const QString parent = folder.left(i);
        if (!parent.isEmpty() && !QFileInfo::exists(parent))
            dir.mkdir(parent);
    }
    dir.mkdir(folder);
}

bool MakeFolderPath(const QString &path)
{
    if (path.isEmpty())
        return false;
    // An absolute, cleaned path has no ".." or doubled slash, so each prefix the loop cuts is a
    // real level. The search starts at 1 to pass over the root's slash.
    const QString folder = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(folder).isDir())
        return true;
    // Top down, so each level made is made 0700 from the start.
    for (qsizetype i = folder.indexOf(QLatin1Char('/'), 1); ; i = folder.indexOf(QLatin1Char('/'), i + 1)) {
        const QString level = i < 0 ? folder : folder.left(i);
        // EEXIST is accepted because another process may make the level between the test and the
        // mkdir. If a plain file has the name instead, the final isDir test gives false.
        if (!QFileInfo(level).isDir() && ::mkdir(QFile::encodeName(level).constData(), 0700) != 0 && errno != EEXIST)
            return false;
        if (i < 0)
            break;
    }
    return QFileInfo(folder).isDir();
}

bool CanWriteFileAt(const QString &path)
{
    // Nothing at the name is opened: the file is made beside it and takes its name, so a link
    // there is replaced, never followed, and the folder decides.
    const QFileInfo info(path);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    struct stat dir {};
    // Adding an entry needs both write and search permission on the folder. AT_EACCESS asks for
    // the effective user, the one the later write is judged by.
    if (::stat(folder.constData(), &dir) != 0 || !S_ISDIR(dir.st_mode)
        || ::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    struct stat there {};
    // ENOENT means the name is free, which is fine; any other error leaves the answer unknown and
    // counts as no.
    if (::fstatat(AT_FDCWD, QFile::encodeName(info.absoluteFilePath()).constData(), &there, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (S_ISDIR(there.st_mode))
        return false;
    // A sticky folder keeps each account's entries its own: another's there cannot be replaced.
    const uid_t self = ::geteuid();
    // In a sticky folder an entry can be replaced by root, the entry's owner or the folder's
    // owner.
    return !(dir.st_mode & S_ISVTX) || self == 0 || there.st_uid == self || dir.st_uid == self;
}

RegularFileState CheckRegularFile(const QString &path, qint64 maxBytes)
{
    struct stat st;
    // ENOTDIR means a parent in the path is a plain file, so nothing can stand there. Other
    // errors, such as a denied search, give Refused, so that they are not mistaken for a missing
    // file.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? RegularFileState::Missing : RegularFileState::Refused;
    return S_ISREG(st.st_mode) && st.st_size <= maxBytes ? RegularFileState::Regular : RegularFileState::Refused;
}

bool RemoveFileIfExists(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    return QDir().remove(path);
}

bool RemoveFolderRecursively(const QString &path)
{
    // QDir takes an empty path as the current folder, so without this test the working folder
    // would be emptied.
    if (path.isEmpty())
        return false;
    QDir dir(path);
    if (!dir.exists())
        return true;

    // Hidden and system entries count too: a dot file would otherwise keep
    // the folder alive.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        // isDir follows links, so the isSymLink test is what keeps a link's target folder from
        // being emptied; the link itself is removed as a file.
        if (entry.isDir() && !entry.isSymLink())
            RemoveFolderRecursively(entry.absoluteFilePath());
        else
            dir.remove(entry.fileName());
    }
    // Results of the single removals are not checked: rmdir fails when anything is left, and that
    // reports them all.
    return QDir().rmdir(dir.absolutePath());
}
