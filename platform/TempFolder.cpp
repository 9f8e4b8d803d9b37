#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtDebug>

#include <memory>

namespace {
std::unique_ptr<QTemporaryDir> makeFolder()
{
    auto dir = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("Lumaro-XXXXXX")));
    if (!dir->isValid()) {
        qWarning("temporary folder: %s", qPrintable(dir->errorString()));
        return dir;
    }
    QFile::setPermissions(dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return dir;
}
}

QString TempFolder::Path()
{
    static const std::unique_ptr<QTemporaryDir> folder = makeFolder();
    return folder->isValid() ? folder->path() : QString();
}

QString TempFolder::File(const QString &name)
{
    const QString folder = Path();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(name);
}
