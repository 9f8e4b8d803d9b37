#pragma once
// Diagnostics on stderr, only with KAVIX_LOG=1. Callers never pass a name or a
// password: those stay out of every trace.

namespace kavix {

class KavixLog {
public:
    static bool enabled();
    static void print(const char *format, ...) __attribute__((format(printf, 1, 2)));
    // Always printed: the one line for an address that cannot be used.
    static void error(const char *format, ...) __attribute__((format(printf, 1, 2)));
};

} // namespace kavix
