/*
 * Reads a picture file into memory once and decodes it from there, so the checks and the decoder
 * see the same bytes. The constructor does the refusing: first by the file's kind and length, then
 * by the picture its data announces, and the reason lands in m_refusal. With a refusal set the
 * image reader gets no device, and size(), read() and errorString() answer from the refusal
 * instead.
 */
#include "BoundedImageReader.h"

#include "ov.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Non-blocking open: a FIFO or a device under the name is refused instead of waited on.
QString readRegularFile(const QString &path, qint64 maxBytes, QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    QFile file;
    // Once this succeeds the QFile closes the descriptor on every later return; after a failure it
    // is still ours to close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    // Asked of the open descriptor, not the path, so the file checked is the one read even if the
    // name is replaced meanwhile.
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes)
        return QStringLiteral("not a regular file of at most %1 bytes").arg(maxBytes);
    // Bounded by the length just checked: a file that grows after fstat still cannot pass
    // maxBytes.
    bytes = file.read(st.st_size);
    return file.error() == QFileDevice::NoError ? QString() : file.errorString();
}

} // namespace

BoundedImageReader::BoundedImageReader(const QString &path)
{
    m_refusal = readRegularFile(path, kMaxFileBytes, m_bytes);
    if (m_refusal.isEmpty() && ovCheckImageData(m_bytes.constData(), m_bytes.size()) != 0)
        m_refusal = QStringLiteral("the picture it announces is larger than the file can hold");
    if (!m_refusal.isEmpty())
        return;
    // The buffer refers to m_bytes without copying, so m_bytes must stay unchanged while the
    // reader is in use.
    m_buffer.setBuffer(&m_bytes);
    m_buffer.open(QIODevice::ReadOnly);
    m_reader.setDevice(&m_buffer);
    // As a reader of the path would: the name's extension first, then the content.
    m_reader.setFormat(QFileInfo(path).suffix().toLower().toLatin1());
    m_reader.setAutoTransform(false);
}

QSize BoundedImageReader::size() const
{
    return m_refusal.isEmpty() ? m_reader.size() : QSize();
}

bool BoundedImageReader::read(QImage *image, QSize scaledSize)
{
    if (!m_refusal.isEmpty())
        return false;
    if (scaledSize.isValid())
        m_reader.setScaledSize(scaledSize);
    return m_reader.read(image);
}

QString BoundedImageReader::errorString() const
{
    return m_refusal.isEmpty() ? m_reader.errorString() : m_refusal;
}
