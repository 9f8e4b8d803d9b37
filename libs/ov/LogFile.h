#pragma once
// The library's per-user log: whole lines, any thread, capped in size.
#include <mutex>
#include <string>

namespace ov {

class LogFile {
public:
    static constexpr long kMaxBytes = 2 * 1024 * 1024;

    static LogFile &instance();
    // Appends one line whatever its level; failures are swallowed (the caller's errno is kept).
    void writeLine(int level, const char *text);
    // Whether lines of this level are written at all (debug lines only when switched on).
    static bool levelEnabled(int level);

private:
    LogFile() = default;
    ~LogFile();
    bool openLocked(const std::string &path);

    std::mutex m_mutex;
    std::string m_path;
    int m_fd = -1;
};

} // namespace ov
