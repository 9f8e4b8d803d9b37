#pragma once
// Helpers of the end-to-end tests: processes stopped by their pid, bounded polls and
// short tool runs.
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStringList>
#include <QThread>

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <vector>

namespace e2e {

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

// The geometry xdotool reports for a window id.
inline QRect WindowGeometry(const QString &id, const QProcessEnvironment &env)
{
    QRect g;
    for (const QString &line :
         RunTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id}, env)
             .split(QLatin1Char('\n'))) {
        const QStringList kv = line.split(QLatin1Char('='));
        if (kv.size() != 2)
            continue;
        const int v = kv[1].toInt();
        if (kv[0] == QLatin1String("X")) g.moveLeft(v);
        if (kv[0] == QLatin1String("Y")) g.moveTop(v);
        if (kv[0] == QLatin1String("WIDTH")) g.setWidth(v);
        if (kv[0] == QLatin1String("HEIGHT")) g.setHeight(v);
    }
    return g;
}

// The visible windows of a process, by X window id.
inline QList<std::pair<QString, QRect>> VisibleWindows(qint64 pid, const QProcessEnvironment &env)
{
    QList<std::pair<QString, QRect>> out;
    const QStringList ids = RunTool(QStringLiteral("xdotool"),
                                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                     QString::number(pid)},
                                    env)
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &id : ids)
        out.append({id, WindowGeometry(id, env)});
    return out;
}

inline void Click(QPoint at, const QProcessEnvironment &env)
{
    RunTool(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
             QStringLiteral("1")},
            env);
}

} // namespace e2e
