#pragma once
// What the end-to-end tests share: processes stopped by their pid, short tool runs and
// bounded polls.
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <vector>

class Processes
{
public:
    ~Processes()
    {
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            QProcess *p = it->get();
            if (p->state() == QProcess::NotRunning)
                continue;
            ::kill(static_cast<pid_t>(p->processId()), SIGTERM);
            if (!p->waitForFinished(5000)) {
                ::kill(static_cast<pid_t>(p->processId()), SIGKILL);
                p->waitForFinished(5000);
            }
        }
    }
    QProcess *start(const QString &program, const QStringList &args, const QProcessEnvironment &env)
    {
        list.push_back(std::make_unique<QProcess>());
        QProcess *p = list.back().get();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(program, args);
        return p->waitForStarted(10000) ? p : nullptr;
    }
    std::vector<std::unique_ptr<QProcess>> list;
};

// Runs a short command to its end (bounded) and returns its output.
inline QString RunTool(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(10000)) {
        ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
        p.waitForFinished(5000);
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline bool Poll(const std::function<bool()> &done, std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QThread::msleep(100);
    }
    return true;
}

inline QStringList Pictures(const QString &root)
{
    QStringList out;
    QDirIterator it(root, {QStringLiteral("*.jpg"), QStringLiteral("*.bmp"), QStringLiteral("*.png")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}

