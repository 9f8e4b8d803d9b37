#pragma once
// The process's resident memory as the kernel counts it (/proc/self/status), for bounds on what
// the program holds rather than on what it says it holds.
#include <QtGlobal>

#include <malloc.h>

#include <fstream>
#include <string>

class ResidentMemory
{
public:
    // Resident bytes now (VmRSS) and at the peak since the last reset (VmHWM); 0 when unknown.
    static qint64 now() { return field("VmRSS:"); }
    static qint64 peak() { return field("VmHWM:"); }
    // Starts the peak over from the present.
    static void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
    // What the allocator holds free goes back to the system: taken again it would not count, and
    // what stays is what the process keeps.
    static void giveBackFree() { malloc_trim(0); }

private:
    static qint64 field(const std::string &key)
    {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind(key, 0) == 0)
                return std::stoll(line.substr(key.size())) * 1024;
        return 0;
    }
};
