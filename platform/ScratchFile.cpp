/*
 * The file's life is tied to the object: construction and destruction both remove it, and an empty
 * path turns every step into a no-op.
 */
#include "ScratchFile.h"

#include <QDir>
#include <QFile>

ScratchFile::ScratchFile(const QString &folder, const QString &name)
    : m_path(folder.isEmpty() ? QString() : QDir(folder).filePath(name))
{
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

ScratchFile::~ScratchFile()
{
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

bool ScratchFile::write(const std::function<bool(QIODevice &)> &write)
{
    if (m_path.isEmpty())
        return false;
    // NewOnly refuses an existing file, so an earlier write's result has to go first.
    QFile::remove(m_path);
    QFile file(m_path);
    // Closed to others before the first byte is in.
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
              && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) && write(file);
    file.close();
    // Closing flushes buffered bytes, so a full disk may show up only now.
    ok = ok && file.error() == QFileDevice::NoError;
    if (!ok)
        QFile::remove(m_path);
    return ok;
}
