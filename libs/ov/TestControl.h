#pragma once
// Test seams of the device calls: forced results and a log of the calls.
#include <cstdarg>
#include <deque>
#include <functional>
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

    // hook runs once, on the calling thread, when the named call is next entered; an empty
    // name clears it.
    void onEntry(const std::string &function, std::function<void()> hook);

private:
    TestControl() = default;
    mutable std::mutex m_mutex;
    std::map<std::string, int> m_forced;
    std::deque<std::string> m_log;
    std::string m_hookFunction;
    std::function<void()> m_hook;
};

} // namespace ov
