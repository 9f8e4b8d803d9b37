#pragma once
// Test seams of the device calls: forced results and a log of the calls.
#include <cstdarg>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace ov {

class TestControl {
public:
    static constexpr size_t kMaxLogLines = 1000;

    static TestControl &instance();

    void force(const std::string &function, int result);
    void clearForced();
    std::optional<int> forced(const char *function) const;

    // Records "function(args)"; the oldest lines go beyond the cap.
    void record(const char *function, const char *format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;
    std::string log() const;
    void clearLog();

private:
    TestControl() = default;
    mutable std::mutex m_mutex;
    std::map<std::string, int> m_forced;
    std::deque<std::string> m_log;
};

} // namespace ov
