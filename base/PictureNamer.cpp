#include "PictureNamer.h"

#include "FileHelpers.h"

#include <QDir>
#include <QFileInfo>

namespace {
// Attempts at making a missing save folder before the name is returned all the same.
constexpr int folderAttempts = 3;
// Names within the same second get _001, _002, ...; past this many the clock has stopped.
constexpr int maxSameSecond = 10000;

// Zero-padded, so names made within one second sort in the order they were given.
QString sameSecondSuffix(int n)
{
    return QStringLiteral("_%1").arg(n, 3, 10, QLatin1Char('0'));
}
}

PictureNamer::PictureNamer(QString &lastName)
    : m_lastName(lastName)
{
}

void PictureNamer::Took(const QString &asked, const QString &taken)
{
    std::lock_guard lock(m_mutex);
    if (m_lastName == asked)
        m_lastName = taken;
}

void PictureNamer::SetClock(Clock clock)
{
    std::lock_guard lock(m_mutex);
    m_clock = std::move(clock);
}

QString PictureNamer::LastName() const
{
    std::lock_guard lock(m_mutex);
    return m_lastName;
}

QString PictureNamer::NewName(const QString &folder, const QString &ext)
{
    std::lock_guard lock(m_mutex);
    for (int attempt = 0; attempt < folderAttempts && !QFileInfo::exists(folder); ++attempt)
        MakeFolderPath(folder);
    const QString dotExt = QLatin1Char('.') + ext;
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    const QString stem = folder + QLatin1Char('/') + now.toString(QStringLiteral("yyyy-MM-dd_hhmmss"));
    if (stem != m_lastStem) {
        m_lastStem = stem;
        m_sameStemCount = 0;
    }
    // Unique against names already given in this second and files already there.
    QString name;
    for (int tries = 0; tries < maxSameSecond && name.isEmpty(); ++tries) {
        const QString candidate = m_sameStemCount == 0 ? stem + dotExt
                                                       : stem + sameSecondSuffix(m_sameStemCount) + dotExt;
        ++m_sameStemCount;
        if (!QFileInfo::exists(candidate))
            name = candidate;
    }
    if (name.isEmpty())
        name = stem + sameSecondSuffix(m_sameStemCount++) + dotExt;
    m_lastName = name;
    return name;
}
