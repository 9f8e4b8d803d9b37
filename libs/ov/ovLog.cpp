/*
 * Formats printf-style messages and hands them to the log file if their level is enabled; stage
 * marks take the same path, carrying a monotonic time in milliseconds.
 */
#include "LogFile.h"
#include "ov.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

extern "C" void ovWriteInfo(int level, const char *format, ...)
{
    if (!format || !ov::LogFile::levelEnabled(level))
        return;
    // vsnprintf cuts longer messages to 2047 characters and terminates them.
    char text[2048];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0)
        return;
    ov::LogFile::instance().writeLine(level, text);
}

extern "C" void ovWriteStage(const char *stage)
{
    if (!stage || !ov::LogFile::levelEnabled(OV_LOG_LEVEL_DEBUG))
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    ovWriteInfo(OV_LOG_LEVEL_DEBUG, "stage %s at %.1f ms", stage, double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6);
}
