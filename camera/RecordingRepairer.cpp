#include "RecordingRepairer.h"

#include "ov.h"

#include <QDirIterator>
#include <QFile>

RecordingRepairer::RecordingRepairer(const QString &folder)
    : m_thread([this, folder] { Run(folder); })
{
}

RecordingRepairer::~RecordingRepairer()
{
    Stop();
}

void RecordingRepairer::Stop()
{
    m_stop.store(true);
    if (m_thread.joinable())
        m_thread.join(); // bounded: the repair asks for the stop between packets
}

bool RecordingRepairer::WaitFinished(std::chrono::milliseconds bound)
{
    std::unique_lock lock(m_mutex);
    return m_doneChanged.wait_for(lock, bound, [this] { return m_finished; });
}

void RecordingRepairer::Run(const QString &folder)
{
    // Hidden files are left alone: a repair's own copy is one.
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    const auto stopped = [](void *self) { return static_cast<RecordingRepairer *>(self)->m_stop.load() ? 1 : 0; };
    while (!m_stop.load() && it.hasNext()) {
        const QString path = it.next();
        // Any case: a name typed as "LESSON.AVI" is the same kind of file.
        if (path.endsWith(QLatin1String(".avi"), Qt::CaseInsensitive)
            || path.endsWith(QLatin1String(".wmv"), Qt::CaseInsensitive))
            ovVideoCapRepairFile(QFile::encodeName(path).constData(), stopped, this);
    }
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_doneChanged.notify_all();
}
