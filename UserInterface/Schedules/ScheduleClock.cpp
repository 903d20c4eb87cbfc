/*
 * Reads the system clock and converts moments to local calendar fields.
 */
#include "Schedules/ScheduleClock.h"

#include <ctime>

std::chrono::system_clock::time_point SystemScheduleClock::Now() const
{
    return std::chrono::system_clock::now();
}

LocalTime SystemScheduleClock::ToLocal(std::chrono::system_clock::time_point moment) const
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm counts years from 1900 and months from 0: 131 and 2 become 2031 and 3.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}
