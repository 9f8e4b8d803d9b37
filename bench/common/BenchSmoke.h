#pragma once
// The smoke run of the benches (LUMARO_BENCH_SMOKE set, as the bench-smoke tests do): each bench
// once with its shortest setting, so a bench that no longer builds, starts or ends shows at once.
// Its figures mean nothing.
#include <cstdlib>

inline bool BenchSmoke()
{
    static const bool on = std::getenv("LUMARO_BENCH_SMOKE") != nullptr;
    return on;
}

// normal in a measuring run, smoke in the smoke run.
template <class T>
T SmokeOr(T normal, T smoke)
{
    return BenchSmoke() ? smoke : normal;
}
