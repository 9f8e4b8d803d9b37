/*
 * Holds one process-wide set of forced results, a capped call log and a single one-shot hook, with
 * calls matched by function name. record() logs a call and may fire the hook, while forced() only
 * looks a result up. One mutex guards all of this state, and it is released before a hook runs.
 */
#include "TestControl.h"

#include <cstdio>

namespace ov {

TestControl &TestControl::instance()
{
    static TestControl control;
    return control;
}

void TestControl::force(const std::string &function, int result)
{
    std::lock_guard lock(m_mutex);
    m_forced[function] = result;
}

void TestControl::clearForced()
{
    std::lock_guard lock(m_mutex);
    m_forced.clear();
}

std::optional<int> TestControl::forced(const char *function) const
{
    std::lock_guard lock(m_mutex);
    // Saves building a std::string for the lookup when nothing is forced.
    if (m_forced.empty())
        return std::nullopt;
    auto it = m_forced.find(function);
    return it == m_forced.end() ? std::nullopt : std::optional(it->second);
}

void TestControl::record(const char *function, const char *format, ...)
{
    char args[256];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(args, sizeof args, format, ap);
    va_end(ap);
    std::function<void()> hook;
    {
        std::lock_guard lock(m_mutex);
        m_log.push_back(std::string(function) + "(" + args + ")");
        if (m_log.size() > kMaxLogLines)
            m_log.pop_front();
        // Moving the hook out under the lock makes it fire once, even when two threads enter the
        // call together. The log line is already stored, so the hook sees it in log().
        if (m_hook && m_hookFunction == function) {
            hook = std::move(m_hook);
            m_hook = nullptr;
        }
    }
    // Outside the lock: the hook may call the library.
    if (hook)
        hook();
}

void TestControl::onEntry(const std::string &function, std::function<void()> hook)
{
    std::lock_guard lock(m_mutex);
    m_hookFunction = function;
    m_hook = function.empty() ? nullptr : std::move(hook);
}

std::string TestControl::log() const
{
    std::lock_guard lock(m_mutex);
    std::string out;
    for (const auto &l : m_log)
        out += l + "\n";
    return out;
}

void TestControl::clearLog()
{
    std::lock_guard lock(m_mutex);
    m_log.clear();
}

} // namespace ov
