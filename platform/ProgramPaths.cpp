#include "ProgramPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
struct Overrides
{
    QString folder;
    std::optional<bool> writable;
};

Overrides &overrides()
{
    static Overrides o;
    return o;
}

const QString iniName = QStringLiteral("Lumaro.ini");
const QString userFolderName = QStringLiteral("Lumaro");
}

QString ProgramPaths::ProgramFolder()
{
    if (!overrides().folder.isEmpty())
        return overrides().folder;
    return QCoreApplication::applicationDirPath();
}

QString ProgramPaths::ProgramFile(const QString &name)
{
    return QDir(ProgramFolder()).filePath(name);
}

bool ProgramPaths::ProgramFolderWritable()
{
    if (overrides().writable)
        return *overrides().writable;
    const QFileInfo folder(ProgramFolder());
    if (!folder.isDir() || !folder.isWritable())
        return false;
    const QFileInfo ini(ProgramFile(iniName));
    return !ini.exists() || ini.isWritable();
}

QString ProgramPaths::IniFilePath()
{
    if (ProgramFolderWritable())
        return ProgramFile(iniName);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath(userFolderName + QLatin1Char('/') + iniName);
}

QString ProgramPaths::DataFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString folder = QDir(data).filePath(userFolderName);
    QDir().mkpath(folder);
    return folder;
}

void ProgramPaths::SetProgramFolderOverride(const QString &folder)
{
    overrides().folder = folder;
}

void ProgramPaths::SetWritableOverride(std::optional<bool> writable)
{
    overrides().writable = writable;
}
