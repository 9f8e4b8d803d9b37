#pragma once
// A program started by a test under a sanitizer build writes its reports to files, with an
// exit code of their own, so the test can tell a report from the program's own exit code.
#include <QDir>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace e2e {

constexpr int kSanitizerExitCode = 86;

class SanitizerReports
{
public:
    explicit SanitizerReports(QString folder)
        : m_folder(std::move(folder))
    {
    }

    // The sanitizers' options of env (the test's own) with the report files and exit code.
    void Configure(QProcessEnvironment &env) const
    {
        for (const char *name : {"ASAN_OPTIONS", "TSAN_OPTIONS", "UBSAN_OPTIONS"}) {
            const QString key = QString::fromLatin1(name);
            QString options = env.value(key);
            if (!options.isEmpty())
                options += QLatin1Char(':');
            options += QStringLiteral("exitcode=%1:log_path=%2").arg(kSanitizerExitCode).arg(Prefix());
            env.insert(key, options);
        }
    }

    // What the sanitizers reported (empty: nothing).
    QString Text() const
    {
        QString all;
        const QDir dir(m_folder);
        for (const QString &name : dir.entryList({QStringLiteral("report.*")}, QDir::Files)) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                all += QString::fromLocal8Bit(f.read(20000));
        }
        return all;
    }

private:
    QString Prefix() const { return QDir(m_folder).filePath(QStringLiteral("report")); }
    QString m_folder;
};

} // namespace e2e
