#pragma once
// An account of the test's own while this lives: HOME names `folder` (made when missing), so
// what the program makes in its user's home (the pictures folder under Documents) stays in
// the test's folder. The previous HOME comes back when it goes.
#include <QDir>
#include <QFile>
#include <QString>

class ScopedHome
{
public:
    explicit ScopedHome(const QString &folder)
        : m_previous(qgetenv("HOME")), m_hadHome(qEnvironmentVariableIsSet("HOME"))
    {
        QDir().mkpath(folder);
        qputenv("HOME", QFile::encodeName(folder));
    }
    ~ScopedHome()
    {
        if (m_hadHome)
            qputenv("HOME", m_previous);
        else
            qunsetenv("HOME");
    }
    ScopedHome(const ScopedHome &) = delete;
    ScopedHome &operator=(const ScopedHome &) = delete;

private:
    const QByteArray m_previous;
    const bool m_hadHome;
};
