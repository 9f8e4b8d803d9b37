#pragma once

// Diagnostic lines of the record store, index and writer (the library trace).
void RecordTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
