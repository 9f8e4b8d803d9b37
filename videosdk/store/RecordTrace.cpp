/*
 * Formats one trace line into a fixed buffer and hands it to the trace sink, skipping the
 * formatting while the sink is disabled.
 */
#include "store/RecordTrace.h"

#include "common/TraceSink.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

void RecordTrace(const char* format, ...)
{
    TraceSink& sink = TraceSink::Instance();
    if (!sink.Enabled())
        return;
    char line[1024];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text would have had: for 1500 characters only the
    // 1023 that fit are written.
    if (n > 0)
        sink.Write(line, std::min<size_t>(static_cast<size_t>(n), sizeof line - 1));
}
