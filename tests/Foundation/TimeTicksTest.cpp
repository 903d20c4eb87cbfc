#include "Foundation/TimeTicks.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>

namespace
{

// The C library's reading of an HTTP date in one of the three forms.
bool ParseGmt(const char* text, const char* format, int64_t& seconds)
{
    struct tm parts
    {
    };
    const char* end = strptime(text, format, &parts);
    if (!end || *end)
        return false;
    seconds = static_cast<int64_t>(timegm(&parts));
    return true;
}

} // namespace

TEST(TimeTicks, Conversions)
{
    EXPECT_EQ(SecondsToTicks(0), 0u);
    EXPECT_EQ(SecondsToTicks(3), 30000000u);
    EXPECT_EQ(UnixTimeToTicks(0), 116444736000000000ULL);
    EXPECT_EQ(UnixTimeToTicks(1), 116444736010000000ULL);
    EXPECT_EQ(UnixTimeToTicks(-11644473600LL), 0u);
    const TimeTicks before = UnixTimeToTicks(time(nullptr));
    const TimeTicks now = GetCurrentTicks();
    EXPECT_GE(now, before);
    EXPECT_LE(now - before, SecondsToTicks(2));
    EXPECT_EQ(now % kTicksPerSecond, 0u);
}

TEST(TimeTicks, Formats)
{
    struct Case
    {
        TimeTicks ticks;
        const char* http;
        const char* iso;
        const char* longDate;
    };
    const Case cases[] = {
        {UnixTimeToTicks(1709647629), "Tue, 05 Mar 2024 14:07:09 GMT", "2024-03-05T14:07:09+00:00",
         "March  5, 2024"},
        {UnixTimeToTicks(0), "Thu, 01 Jan 1970 00:00:00 GMT", "1970-01-01T00:00:00+00:00",
         "January  1, 1970"},
        {0, "Mon, 01 Jan 1601 00:00:00 GMT", "1601-01-01T00:00:00+00:00", "January  1, 1601"},
        // Parts of a second are cut, not rounded.
        {UnixTimeToTicks(951782399) + 9999999, "Mon, 28 Feb 2000 23:59:59 GMT", "2000-02-28T23:59:59+00:00",
         "February 28, 2000"},
        {UnixTimeToTicks(951782400), "Tue, 29 Feb 2000 00:00:00 GMT", "2000-02-29T00:00:00+00:00",
         "February 29, 2000"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(FormatHttpDate(c.ticks), c.http);
        EXPECT_EQ(FormatIsoDate(c.ticks), c.iso);
        EXPECT_EQ(FormatLongDate(c.ticks), c.longDate);
    }
    // The "no expiry" value of response headers still formats.
    EXPECT_FALSE(FormatHttpDate(0x7FFFFFFFFFFFFFFFULL).empty());
    EXPECT_FALSE(FormatHttpDate(~0ULL).empty());
}

TEST(TimeTicks, EnglishNamesInAnyLocale)
{
    const std::string before = setlocale(LC_ALL, nullptr);
    setlocale(LC_ALL, "C.UTF-8");
    EXPECT_EQ(FormatHttpDate(UnixTimeToTicks(1709647629)), "Tue, 05 Mar 2024 14:07:09 GMT");
    setlocale(LC_ALL, before.c_str());
}

TEST(TimeTicks, RoundTripsTheThreeHttpDateForms)
{
    // RFC 9110 section 5.6.7: one instant written in its three forms.
    struct Case
    {
        const char* text;
        const char* format;
    };
    const Case cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", "%a, %d %b %Y %H:%M:%S GMT"},  // IMF-fixdate
        {"Sunday, 06-Nov-94 08:49:37 GMT", "%A, %d-%b-%y %H:%M:%S GMT"}, // RFC 850
        {"Sun Nov  6 08:49:37 1994", "%a %b %e %H:%M:%S %Y"},            // asctime
    };
    for (const Case& c : cases)
    {
        int64_t seconds = 0;
        ASSERT_TRUE(ParseGmt(c.text, c.format, seconds)) << c.text;
        const TimeTicks ticks = UnixTimeToTicks(seconds);
        EXPECT_EQ(FormatHttpDate(ticks), "Sun, 06 Nov 1994 08:49:37 GMT") << c.text;
        EXPECT_EQ(FormatIsoDate(ticks), "1994-11-06T08:49:37+00:00") << c.text;
        EXPECT_EQ(FormatLongDate(ticks), "November  6, 1994") << c.text;
        // And the formatted date reads back as the same instant.
        int64_t again = 0;
        ASSERT_TRUE(ParseGmt(FormatHttpDate(ticks).c_str(), cases[0].format, again));
        EXPECT_EQ(again, seconds);
    }
    const std::string now = GetHttpDateNow();
    int64_t seconds = 0;
    ASSERT_TRUE(ParseGmt(now.c_str(), cases[0].format, seconds)) << now;
    const int64_t difference = static_cast<int64_t>(UnixTimeToTicks(seconds) - GetCurrentTicks());
    EXPECT_LE(std::llabs(difference), 20000000);
}
