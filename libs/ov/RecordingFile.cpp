#include "RecordingFile.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
}

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ov {

RecordingFile::~RecordingFile()
{
    close(false);
}

int RecordingFile::create(const std::string &path)
{
    close(false);
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0)
        return errno ? errno : EIO;
    if (!S_ISREG(st.st_mode))
        return EINVAL;
    if (!m_io.open(fd.get(), FdAvio::Mode::Write))
        return ENOMEM;
    m_path = path;
    m_device = st.st_dev;
    m_inode = st.st_ino;
    m_fd = std::move(fd);
    m_entry.note(path, m_fd.get());
    // Without the thread the recording is still written; it only reaches the disk later.
    m_sync.start(m_fd.get());
    return 0;
}

int RecordingFile::syncSoon()
{
    if (!m_fd.valid())
        return 0;
    m_sync.request();
    return m_sync.error();
}

int RecordingFile::syncNow()
{
    if (!m_fd.valid())
        return AVERROR(EBADF);
    if (m_io.get()) {
        avio_flush(m_io.get());
        if (m_io.get()->error < 0)
            return m_io.get()->error;
    }
    m_sync.stop();
    if (const int e = m_sync.error())
        return AVERROR(e);
    return ::fdatasync(m_fd.get()) == 0 ? 0 : AVERROR(errno);
}

bool RecordingFile::atPath() const
{
    struct stat st {};
    return m_fd.valid() && ::stat(m_path.c_str(), &st) == 0 && st.st_dev == m_device && st.st_ino == m_inode;
}

void RecordingFile::close(bool finished)
{
    m_io.close();
    m_sync.stop();
    m_fd.reset();
    if (finished)
        m_entry.crossOff();
    else
        m_entry.release();
}

void RecordingFile::remove()
{
    if (atPath())
        ::unlink(m_path.c_str());
    close(true);
}

} // namespace ov
