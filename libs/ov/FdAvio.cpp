/*
 * Bridges FFmpeg's buffered byte I/O to plain read, write and lseek calls on a borrowed
 * descriptor. open() registers the static callbacks with this object as their opaque pointer, so
 * it must outlive the context. FFmpeg calls back into them until close() flushes and frees
 * everything but the descriptor.
 */
#include "FdAvio.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace ov {

namespace {
constexpr int kBufferSize = 64 * 1024;
}

FdAvio::~FdAvio()
{
    close();
}

bool FdAvio::open(int fd, Mode mode)
{
    close();
    auto *buffer = static_cast<uint8_t *>(av_malloc(kBufferSize));
    if (!buffer)
        return false;
    const bool write = mode == Mode::Write;
    m_ctx = avio_alloc_context(buffer, kBufferSize, write ? 1 : 0, this, write ? nullptr : &FdAvio::readPacket,
                               write ? &FdAvio::writePacket : nullptr, &FdAvio::seek);
    if (!m_ctx) {
        av_free(buffer);
        return false;
    }
    m_fd = fd;
    return true;
}

int FdAvio::close()
{
    if (!m_ctx)
        return 0;
    if (m_ctx->write_flag)
        avio_flush(m_ctx);
    // Read after the flush, which can itself fail, and before the context is freed.
    const int error = m_ctx->error < 0 ? m_ctx->error : 0;
    // Freed through the context, since FFmpeg may have replaced the buffer open() gave it;
    // avio_context_free() leaves it alone.
    av_freep(&m_ctx->buffer);
    avio_context_free(&m_ctx);
    m_fd = -1;
    return error;
}

int FdAvio::readPacket(void *self, uint8_t *buf, int size)
{
    const int fd = static_cast<FdAvio *>(self)->m_fd;
    for (;;) {
        const ssize_t n = ::read(fd, buf, size_t(size));
        if (n > 0)
            return int(n);
        if (n == 0)
            return AVERROR_EOF;
        if (errno != EINTR)
            return AVERROR(errno);
    }
}

int FdAvio::writePacket(void *self, uint8_t *buf, int size)
{
    const int fd = static_cast<FdAvio *>(self)->m_fd;
    int done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, buf + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as an error, or the loop could spin forever.
        if (n <= 0)
            return n < 0 ? AVERROR(errno) : AVERROR(EIO);
        done += int(n);
    }
    return done;
}

int64_t FdAvio::seek(void *self, int64_t offset, int whence)
{
    const int fd = static_cast<FdAvio *>(self)->m_fd;
    // FFmpeg asks for the size here; the file position stays put.
    if (whence & AVSEEK_SIZE) {
        struct stat st {};
        return ::fstat(fd, &st) == 0 ? int64_t(st.st_size) : AVERROR(errno);
    }
    const off_t at = ::lseek(fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

} // namespace ov
