/*
 * Formats one line per call and writes it to stderr; print() depends on the environment, error()
 * does not.
 */
#include "KavixLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kavix {

namespace {
void vprint(const char *format, va_list args)
{
    // Longer text is cut to 511 characters and still terminated.
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    std::fprintf(stderr, "kavix: %s\n", line);
}
} // namespace

bool KavixLog::enabled()
{
    // The variable is read once, at the first call; later changes have no effect.
    static const bool on = [] {
        const char *value = std::getenv("KAVIX_LOG");
        return value && std::strcmp(value, "1") == 0;
    }();
    return on;
}

void KavixLog::print(const char *format, ...)
{
    if (!enabled())
        return;
    va_list args;
    va_start(args, format);
    vprint(format, args);
    va_end(args);
}

void KavixLog::error(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vprint(format, args);
    va_end(args);
}

} // namespace kavix
