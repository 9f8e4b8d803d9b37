/*
 * Appends time-stamped lines to ov.log in the state folder. writeLine() builds the line without
 * the lock, then opens, rotates and writes under it, since the descriptor and its path are shared
 * by all threads. The file stays open between lines.
 */
#include "LogFile.h"

#include "StateFolder.h"
#include "ov.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ov {

LogFile &LogFile::instance()
{
    static LogFile log;
    return log;
}

LogFile::~LogFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool LogFile::openLocked(const std::string &path)
{
    // A failed open leaves m_fd at -1, so the next line tries again even though the path is the
    // same.
    if (m_fd >= 0 && path == m_path)
        return true;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path = path;
    const std::string dir = path.substr(0, path.rfind('/'));
    if (!StateFolder::make(dir))
        return false;
    // With O_APPEND each write lands at the file's current end, also when another process has the
    // log open.
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    return m_fd >= 0;
}

bool LogFile::levelEnabled(int level)
{
    if (level != OV_LOG_LEVEL_DEBUG)
        return true;
    const char *debug = std::getenv("OV_LOG_DEBUG");
    // Unset, empty and "0" all mean off; any other value switches debug lines on.
    return debug && *debug && std::strcmp(debug, "0") != 0;
}

void LogFile::writeLine(int level, const char *text)
{
    // The calls below may change errno, and a caller may log before it has looked at its own
    // error.
    const int savedErrno = errno;
    const std::string dir = StateFolder::path();
    if (!dir.empty()) {
        const auto now = std::chrono::system_clock::now();
        const std::time_t secs = std::chrono::system_clock::to_time_t(now);
        const int millis = int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count()
                               % 1000);
        std::tm tm{};
        localtime_r(&secs, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
        std::string line(stamp);
        char head[64];
        // Milliseconds are padded to three digits, so 7 is written as .007.
        std::snprintf(head, sizeof head, ".%03d [%d] %ld ", millis, level, long(::syscall(SYS_gettid)));
        line += head;
        // One call, one line.
        for (const char *p = text; *p; ++p)
            line += (*p == '\n' || *p == '\r') ? ' ' : *p;
        line += '\n';

        std::lock_guard lock(m_mutex);
        const std::string path = dir + "/ov.log";
        if (openLocked(path)) {
            struct stat st;
            // Tested before writing: at 2097100 bytes a line of 60 would pass the limit of
            // 2097152, so the file is rotated first.
            if (::fstat(m_fd, &st) == 0 && st.st_size + long(line.size()) > kMaxBytes) {
                // Keep the previous part as ov.log.1 and start afresh.
                ::rename(path.c_str(), (path + ".1").c_str());
                ::close(m_fd);
                // Without this, openLocked() would take the closed descriptor for the open log and
                // return at once.
                m_fd = -1;
                m_path.clear();
                openLocked(path);
            }
            if (m_fd >= 0) {
                const ssize_t written = ::write(m_fd, line.data(), line.size());
                (void)written;
            }
        }
    }
    errno = savedErrno;
}

} // namespace ov
