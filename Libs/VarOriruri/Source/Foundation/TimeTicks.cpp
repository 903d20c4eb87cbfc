/*
 * Turns Unix seconds into ticks and ticks into text; the date formatters all go through
 * FormatTicks, which works in UTC whole seconds.
 */
#include "Foundation/TimeTicks.h"

#include <locale.h>

namespace
{

// Dates are protocol text: month and day names stay English whatever locale
// the thread uses.
locale_t CLocale()
{
    // Made once, on the first call, and kept for the life of the process.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

std::string FormatTicks(TimeTicks ticks, const char* format)
{
    // The division drops any part of a second. Subtracting as signed lets times before 1970 come
    // out negative: tick 0 gives -11644473600.
    const time_t seconds =
        static_cast<time_t>(static_cast<int64_t>(ticks / kTicksPerSecond) - kUnixEpochSeconds);
    struct tm parts
    {
    };
    if (!gmtime_r(&seconds, &parts))
        return {};
    char buffer[256];
    const size_t length = strftime_l(buffer, sizeof buffer, format, &parts, CLocale());
    return std::string(buffer, length);
}

} // namespace

TimeTicks SecondsToTicks(uint64_t seconds)
{
    return seconds * kTicksPerSecond;
}

TimeTicks UnixTimeToTicks(int64_t unixTime)
{
    // A negative time wraps in the unsigned product and the addition wraps it back: -1 gives
    // 116444735990000000.
    return static_cast<TimeTicks>(unixTime) * kTicksPerSecond + kUnixEpochTicks;
}

TimeTicks GetCurrentTicks()
{
    return UnixTimeToTicks(static_cast<int64_t>(time(nullptr)));
}

std::string FormatHttpDate(TimeTicks ticks)
{
    return FormatTicks(ticks, "%a, %d %b %Y %H:%M:%S GMT");
}

std::string GetHttpDateNow()
{
    return FormatHttpDate(GetCurrentTicks());
}

std::string FormatIsoDate(TimeTicks ticks)
{
    return FormatTicks(ticks, "%Y-%m-%dT%H:%M:%S+00:00");
}

std::string FormatLongDate(TimeTicks ticks)
{
    return FormatTicks(ticks, "%B %e, %Y");
}
