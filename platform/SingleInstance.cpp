#include "SingleInstance.h"

#include "PrivateFolder.h"

#include <QDir>
#include <QStandardPaths>
#include <QtDebug>

SingleInstance::SingleInstance(const QString &name, const QString &folder)
{
    // The runtime folder as the session set it: Qt's own stand-in for a missing one lies in
    // the shared temporary folder, under a name any account can take first.
    const QString dir = folder.isEmpty()
                            ? ChooseLockFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"),
                                               QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
                                                   .filePath(QStringLiteral("Lumaro")))
                            : folder;
    if (dir.isEmpty())
        return;
    m_path = QDir(dir).filePath(name + QStringLiteral(".lock"));
    m_lock = std::make_unique<QLockFile>(m_path);
    // A lock whose owner is gone is stale at once; a live owner's lock never goes stale.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::ChooseLockFolder(const QString &runtime, const QString &fallback)
{
    if (PrivateFolder::IsPrivate(runtime))
        return runtime;
    if (PrivateFolder::Ensure(fallback))
        return fallback;
    qWarning("single instance: no private folder for the lock (%s, %s)", qPrintable(runtime), qPrintable(fallback));
    return QString();
}

bool SingleInstance::tryAcquire()
{
    if (!m_lock) {
        m_result = Acquire::Failed;
    } else if (m_lock->isLocked() || m_lock->tryLock(0)) {
        m_result = Acquire::Held;
    } else if (m_lock->error() == QLockFile::LockFailedError) {
        m_result = Acquire::Running;
    } else {
        qWarning("single instance: cannot make the lock file %s", qPrintable(m_path));
        m_result = Acquire::Failed;
    }
    return m_result == Acquire::Held;
}
