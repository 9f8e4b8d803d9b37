/*
 * Paths are worked out anew on each call from the executable's place and the standard locations,
 * with two process-wide overrides consulted first. Settings are read through a choice between the
 * user's own file and the one beside the program, while the data folder is handed out only after
 * PrivateFolder has made or checked it.
 */
#include "ProgramPaths.h"

#include "PrivateFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtDebug>

namespace {
// An empty string means no override.
struct Overrides
{
    QString folder;
    QString config;
};

// Built on the first call, so it can be used however early a path is asked for.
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
    // Before the application object exists (the language package is read while the toolkit
    // starts): the running executable's folder, found as Qt finds it.
    if (!QCoreApplication::instance())
        return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
    return QCoreApplication::applicationDirPath();
}

QString ProgramPaths::ProgramFile(const QString &name)
{
    return QDir(ProgramFolder()).filePath(name);
}

QString ProgramPaths::IniFilePath()
{
    const QString config = overrides().config.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                               : overrides().config;
    // With the config folder /home/u/.config this gives /home/u/.config/Lumaro/Lumaro.ini.
    return QDir(config).filePath(userFolderName + QLatin1Char('/') + iniName);
}

QString ProgramPaths::DefaultsIniPath()
{
    return ProgramFile(iniName);
}

QString ProgramPaths::IniReadPath()
{
    const QString own = IniFilePath();
    if (QFileInfo::exists(own) || !QFileInfo::exists(DefaultsIniPath()))
        return own;
    return DefaultsIniPath();
}

QString ProgramPaths::DataFolder()
{
    // The config override does not reach this path: a test that sets it still gets the real data
    // location.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString folder = QDir(data).filePath(userFolderName);
    // Scratch pictures hold the camera picture with the teacher's marks: no other account may read them.
    if (!PrivateFolder::Ensure(folder)) {
        qWarning("data folder %s is not a private folder of this user", qPrintable(folder));
        return QString();
    }
    return folder;
}

void ProgramPaths::SetProgramFolderOverride(const QString &folder)
{
    overrides().folder = folder;
}

void ProgramPaths::SetConfigFolderOverride(const QString &configFolder)
{
    overrides().config = configFolder;
}
