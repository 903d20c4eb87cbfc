#pragma once
// Time stamps: 100-nanosecond ticks since 1601-01-01 00:00 UTC, and their
// formatting as HTTP, ISO 8601 and long dates (always UTC, English names).
#include <cstdint>
#include <ctime>
#include <string>

using TimeTicks = uint64_t;

inline constexpr uint64_t kTicksPerSecond = 10000000ULL;
// Between 1601-01-01 and 1970-01-01.
inline constexpr uint64_t kUnixEpochTicks = 116444736000000000ULL;
inline constexpr int64_t kUnixEpochSeconds = 11644473600LL;

// A duration in seconds as ticks.
TimeTicks SecondsToTicks(uint64_t seconds);
TimeTicks UnixTimeToTicks(int64_t unixTime);
// Now, to the second.
TimeTicks GetCurrentTicks();

// "Tue, 05 Mar 2024 14:07:09 GMT". Each formatter gives the empty text for a
// time the C library cannot break down.
std::string FormatHttpDate(TimeTicks ticks);
std::string GetHttpDateNow();
// "2024-03-05T14:07:09+00:00"
std::string FormatIsoDate(TimeTicks ticks);
// "March  5, 2024" (the day padded with a blank to two places)
std::string FormatLongDate(TimeTicks ticks);
