#include "PictureStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

PictureStream::PictureStream(const QByteArray &localPath)
{
    // Non-blocking: a FIFO or a device under a picture's name is refused instead of waited on.
    m_fd = ::open(localPath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0) {
        setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    struct stat st;
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        setErrorString(QStringLiteral("not a regular file"));
        return;
    }
    m_available = st.st_size;
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

PictureStream::PictureStream(QByteArray bytes, std::nullptr_t)
    : m_bytes(std::move(bytes)), m_inMemory(true), m_available(m_bytes.size())
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

PictureStream::PictureStream(QIODevice &source)
{
    if (!source.isOpen() || !source.isReadable() || source.isSequential()) {
        setErrorString(QStringLiteral("not a readable random-access device"));
        return;
    }
    m_source = &source;
    m_origin = source.pos();
    m_available = std::max<qint64>(source.size() - m_origin, 0);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

PictureStream::~PictureStream()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void PictureStream::setCap(qint64 bytes)
{
    m_cap = std::max<qint64>(bytes, 0);
}

const char *PictureStream::memory() const
{
    return m_inMemory && !m_rewrite ? m_bytes.constData() : nullptr;
}

qint64 PictureStream::size() const
{
    return m_cap < 0 ? m_available : std::min(m_available, m_cap);
}

qint64 PictureStream::readData(char *data, qint64 maxSize)
{
    if (stopped()) {
        setErrorString(QStringLiteral("stopped"));
        return -1;
    }
    const qint64 at = pos();
    const qint64 n = std::min(maxSize, size() - at);
    if (n <= 0)
        return 0;
    const qint64 r = readStored(at, data, n);
    if (r <= 0 || !m_rewrite)
        return r;
    const StreamRewrite::Stored stored = [this](qint64 from, char *into, qint64 length) {
        return readStored(from, into, length);
    };
    if (!m_rewrite->rewrite(at, data, r, stored))
        return m_readFailed ? -1 : failed(QStringLiteral("a read error"));
    return r;
}

qint64 PictureStream::readStored(qint64 at, char *data, qint64 n)
{
    if (at >= m_available)
        return 0;
    n = std::min(n, m_available - at);
    if (m_inMemory) {
        std::memcpy(data, m_bytes.constData() + at, size_t(n));
        return n;
    }
    if (m_source) {
        if (!m_source->seek(m_origin + at))
            return failed(m_source->errorString());
        // A device whose read fails after some bytes gives those bytes: it is read on until it
        // gives all, ends or fails, so that a failure is never taken for the end.
        qint64 done = 0;
        while (done < n) {
            const qint64 r = m_source->read(data + done, n - done);
            if (r < 0) {
                const qint64 failure = failed(m_source->errorString());
                return done > 0 ? done : failure;
            }
            if (r == 0)
                break;
            done += r;
        }
        return done;
    }
    for (;;) {
        const ssize_t r = ::pread(m_fd, data, size_t(n), off_t(at));
        if (r >= 0)
            return r;
        if (errno != EINTR)
            return failed(QString::fromLocal8Bit(std::strerror(errno)));
    }
}

qint64 PictureStream::failed(const QString &why)
{
    m_readFailed = true;
    setErrorString(why);
    return -1;
}
