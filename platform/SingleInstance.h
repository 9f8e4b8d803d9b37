#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// Keeps the program to one running copy per user: a lock file named after the program in
// the user's runtime folder, or in a private folder of the user's own when there is no
// usable runtime folder; never in a folder that other accounts can write to. A lock left by
// a process that died is taken over.
class SingleInstance
{
public:
    enum class Acquire { Held, Running, Failed };

    // `folder` empty: the user's runtime folder ($XDG_RUNTIME_DIR), else the user's cache
    // folder + "/Lumaro".
    explicit SingleInstance(const QString &name, const QString &folder = QString());
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when this process now holds the lock; false when another live process does
    // (or the lock cannot be made: see lastResult).
    bool tryAcquire();
    Acquire lastResult() const { return m_result; }
    QString lockFilePath() const { return m_path; }

    // The first of `runtime` and `fallback` that is a private folder of this user (the
    // fallback is made 0700 when missing); empty when neither is.
    static QString ChooseLockFolder(const QString &runtime, const QString &fallback);

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    Acquire m_result = Acquire::Failed;
};
