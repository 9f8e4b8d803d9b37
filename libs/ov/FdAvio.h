#pragma once
// FFmpeg's byte I/O over a file descriptor this program opened itself, so that the file
// written or read is the one the program checked (no second open by name) and the
// descriptor can be synced. The descriptor stays the caller's.
#include <cstdint>

struct AVIOContext;

namespace ov {

class FdAvio {
public:
    enum class Mode { Read, Write };

    FdAvio() = default;
    ~FdAvio();
    FdAvio(const FdAvio &) = delete;
    FdAvio &operator=(const FdAvio &) = delete;

    // Seekable; false when FFmpeg cannot make the context.
    bool open(int fd, Mode mode);
    AVIOContext *get() const { return m_ctx; }
    // Writes what the context holds back and frees it; the first write error (an AVERROR) or 0.
    int close();

private:
    static int readPacket(void *self, uint8_t *buf, int size);
    static int writePacket(void *self, uint8_t *buf, int size);
    static int64_t seek(void *self, int64_t offset, int whence);

    int m_fd = -1;
    AVIOContext *m_ctx = nullptr;
};

} // namespace ov
