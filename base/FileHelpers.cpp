#include "FileHelpers.h"

#include "BuildTraits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

bool IsImageFileName(const QString &name)
{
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
    if (folder.lastIndexOf(QLatin1Char('.')) > lastSlash)
        folder = folder.left(lastSlash);

    QDir dir;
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
    const QString folder = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(folder).isDir())
        return true;
    // Top down, so each level made is made 0700 from the start.
    for (qsizetype i = folder.indexOf(QLatin1Char('/'), 1); ; i = folder.indexOf(QLatin1Char('/'), i + 1)) {
        const QString level = i < 0 ? folder : folder.left(i);
        if (!QFileInfo(level).isDir() && ::mkdir(QFile::encodeName(level).constData(), 0700) != 0 && errno != EEXIST)
            return false;
        if (i < 0)
            break;
    }
    return QFileInfo(folder).isDir();
}

bool CanWriteFileAt(const QString &path)
{
    if (QFileInfo::exists(path)) {
        QFile probe(path);
        return probe.open(QIODevice::ReadWrite);
    }
    const QFileInfo folder(QFileInfo(path).absolutePath());
    return folder.isDir() && folder.isWritable();
}

RegularFileState CheckRegularFile(const QString &path, qint64 maxBytes)
{
    struct stat st;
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
        if (entry.isDir() && !entry.isSymLink())
            RemoveFolderRecursively(entry.absoluteFilePath());
        else
            dir.remove(entry.fileName());
    }
    return QDir().rmdir(dir.absolutePath());
}
