/*
 * Formats printf-style arguments straight to stderr, adding no newline itself.
 */
#include "RecordTrace.h"

#include <cstdarg>
#include <cstdio>

void RecordTrace(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}
