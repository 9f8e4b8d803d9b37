#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// Keeps the program to one running copy per user: a lock file named after the program in
// the user's runtime folder. A lock left by a process that died is taken over.
class SingleInstance
{
public:
    // `folder` empty: the user's runtime folder.
    explicit SingleInstance(const QString &name, const QString &folder = QString());
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when this process now holds the lock; false when another live process does
    // (or the lock cannot be made).
    bool tryAcquire();
    QString lockFilePath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};
