#pragma once
// New picture names for the work folder, "yyyy-MM-dd_hhmmss.EXT": a second name within the
// same second gets "_001", "_002", ... so the folder's name order stays the order of the
// requests, and a name already on disk is never given. Any thread.
//
// Threads: one mutex guards the clock, the names given in the current second and the last
// name; it is held only while a name is made and never while calling out.
#include <QDateTime>
#include <QString>

#include <functional>
#include <mutex>

class PictureNamer
{
public:
    using Clock = std::function<QDateTime()>;

    // lastName: where the last name given is kept (the settings record saves it); it is read
    // and written only under this object's lock.
    explicit PictureNamer(QString &lastName);

    // Makes `folder` when missing (a few attempts; the name is given all the same) and returns
    // an unused name in it with the extension `ext` (without its dot).
    QString NewName(const QString &folder, const QString &ext);
    // The last name NewName gave.
    QString LastName() const;
    // A picture saved under asked took the name taken instead (another file took asked
    // meanwhile): when asked is the last name given, taken becomes it.
    void Took(const QString &asked, const QString &taken);
    // The clock of new names (tests); null restores the system clock.
    void SetClock(Clock clock);

private:
    mutable std::mutex m_mutex;
    QString &m_lastName;
    Clock m_clock;
    QString m_lastStem;
    int m_sameStemCount = 0;
};
