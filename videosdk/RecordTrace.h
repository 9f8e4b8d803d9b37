#pragma once

// Diagnostic lines of the record store, index and writer (stderr).
void RecordTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
