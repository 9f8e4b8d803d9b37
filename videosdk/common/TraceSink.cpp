/*
 * Gives the library's own trace lines and FFmpeg's log one shared destination. vtrace and
 * FfmpegLog each format into a stack buffer and hand the text to Write; both ask Enabled first,
 * only to save the formatting, as Write checks fd_ again under the same mutex that Reopen holds
 * while switching.
 */
#include "common/TraceSink.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

TraceSink& TraceSink::Instance()
{
    // Kept for the life of the process: session threads may trace after SDK_VIDEO_Cleanup.
    static TraceSink& sink = *new TraceSink();
    return sink;
}

TraceSink::TraceSink()
{
    Reopen();
}

void TraceSink::Reopen()
{
    std::lock_guard lock(mutex_);
    // Only a descriptor opened here is closed; the process's stderr must stay open.
    if (ownsFd_ && fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    ownsFd_ = false;
    const char* target = std::getenv("VISTREL_TRACE");
    if (!target || !*target)
        return;
    if (std::strcmp(target, "stderr") == 0) {
        fd_ = STDERR_FILENO;
        return;
    }
    fd_ = ::open(target, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ownsFd_ = fd_ >= 0;
}

bool TraceSink::Enabled() const
{
    std::lock_guard lock(mutex_);
    return fd_ >= 0;
}

void TraceSink::Write(const char* text, size_t length)
{
    std::lock_guard lock(mutex_);
    // write may take only part of the text; the lock is held until the rest is out, so lines of
    // different threads do not mix.
    while (fd_ >= 0 && length > 0) {
        ssize_t n = ::write(fd_, text, length);
        if (n <= 0)
            return;
        text += n;
        length -= static_cast<size_t>(n);
    }
}

void vtrace(const char* format, ...)
{
    TraceSink& sink = TraceSink::Instance();
    if (!sink.Enabled())
        return;
    char line[1024];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0)
        return;
    // vsnprintf returns the untruncated length: for a 1500-character line n is 1500, but 1023 are
    // written.
    sink.Write(line, std::min<size_t>(static_cast<size_t>(n), sizeof line - 1));
}

namespace {
void FfmpegLog(void* avcl, int level, const char* format, va_list args)
{
    if (level > AV_LOG_INFO || level > av_log_get_level())
        return;
    if (!TraceSink::Instance().Enabled())
        return;
    // FFmpeg keeps here whether the next piece starts a new line; one per thread, so threads do
    // not disturb each other's prefixes.
    thread_local int printPrefix = 1;
    char line[1024];
    int n = av_log_format_line2(avcl, level, format, args, line, sizeof line, &printPrefix);
    if (n < 0)
        return;
    TraceSink::Instance().Write(line, std::strlen(line));
}
}

void InstallFfmpegLogRoute()
{
    av_log_set_callback(FfmpegLog);
}
