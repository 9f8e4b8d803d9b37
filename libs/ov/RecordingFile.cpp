#include "RecordingFile.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
}

#include "ov.h"

#include <cerrno>
#include <unistd.h>

namespace ov {

RecordingFile::~RecordingFile()
{
    close(false);
}

int RecordingFile::create(const std::string &path)
{
    close(false);
    if (const int e = m_file.create(path))
        return e;
    if (!m_io.open(m_file.fd(), FdAvio::Mode::Write)) {
        m_file.remove();
        return ENOMEM;
    }
    // Noted before it holds anything: a crash before the recording begins leaves no file behind.
    m_entry.note(m_file.path(), m_file.fd(), JournalEntry::Stage::Fresh);
    // Without the thread the recording is still written; it only reaches the disk later.
    m_sync.start(m_file.fd());
    return 0;
}

int RecordingFile::publish()
{
    if (!m_file.isOpen())
        return EBADF;
    if (m_file.published())
        return 0;
    if (const int e = m_file.publish())
        return e;
    m_file.syncName();
    m_entry.note(m_file.path(), m_file.fd(), JournalEntry::Stage::Recording);
    return 0;
}

int RecordingFile::syncSoon()
{
    if (!m_file.isOpen())
        return 0;
    m_sync.request();
    return m_sync.error();
}

int RecordingFile::syncNow()
{
    if (!m_file.isOpen())
        return AVERROR(EBADF);
    if (m_io.get()) {
        avio_flush(m_io.get());
        if (m_io.get()->error < 0)
            return m_io.get()->error;
    }
    m_sync.stop();
    if (const int e = m_sync.error())
        return AVERROR(e);
    return ::fdatasync(m_file.fd()) == 0 ? 0 : AVERROR(errno);
}

bool RecordingFile::atPath() const
{
    return m_file.inPlace();
}

void RecordingFile::close(bool finished)
{
    m_io.close();
    m_sync.stop();
    if (!m_file.published()) {
        remove();
        return;
    }
    m_file.close();
    if (finished)
        m_entry.crossOff();
    else
        m_entry.release();
}

void RecordingFile::remove()
{
    m_io.close();
    m_sync.stop();
    // A recording that has begun holds what was recorded: never removed, whoever drops it (a
    // second start, a late answer, a cancel). It stays as a cut recording, repaired at the next start.
    if (m_file.published()) {
        ovWriteInfo(2, "recording %s dropped unfinished: kept for the repair at the next start", m_file.path().c_str());
        m_file.close();
        m_entry.release();
        return;
    }
    // A fresh file that could not be removed stays noted: the next start removes it.
    if (m_file.remove())
        m_entry.crossOff();
    else
        m_entry.release();
}

} // namespace ov
