#pragma once
// The process's memory figures from /proc/self/status, in kilobytes, for the
// benchmarks' reports.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

// A figure of /proc/self/status by its field ("VmHWM:", "VmRSS:"); 0 when
// the file or the field is missing.
inline long StatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0)
            return std::strtol(line.c_str() + length, nullptr, 10);
    return 0;
}

// Peak resident memory of the process.
inline long PeakResidentKb()
{
    return StatusKb("VmHWM:");
}

// Resident memory of the process now.
inline long ResidentKb()
{
    return StatusKb("VmRSS:");
}
