#include "LogFile.h"
#include "ov.h"

#include <cstdarg>
#include <cstdio>

extern "C" void ovWriteInfo(int level, const char *format, ...)
{
    if (!format || !ov::LogFile::levelEnabled(level))
        return;
    char text[2048];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0)
        return;
    ov::LogFile::instance().writeLine(level, text);
}
