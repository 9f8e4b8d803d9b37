#pragma once
// Fails an input that costs more than its budget of CPU time. The fuzzer's own timeout counts
// wall-clock time, which a busy machine stretches; CPU time it barely changes, so a slow input
// fails on every machine and a quick one on none.
#include <ctime>

class CpuBudget {
public:
    explicit CpuBudget(double seconds) : m_seconds(seconds), m_start(now()) {}
    ~CpuBudget()
    {
        if (now() - m_start > m_seconds)
            __builtin_trap();
    }
    CpuBudget(const CpuBudget &) = delete;
    CpuBudget &operator=(const CpuBudget &) = delete;

private:
    static double now()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    }
    double m_seconds;
    double m_start;
};
