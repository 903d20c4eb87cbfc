// HTTP dates of response headers, read in the three forms HTTP allows.
#include "WebAccess/Http/TransferCallbacks.h"

#include "Foundation/TimeTicks.h"

#include <cstring>
#include <ctime>
#include <locale.h>
#include <strings.h>
#include <time.h>

namespace
{

constexpr int64_t kSecondsFrom1601To1970 = static_cast<int64_t>(kUnixEpochTicks / kTicksPerSecond);
constexpr int64_t kLatestUnixTime = static_cast<int64_t>(INT64_MAX / kTicksPerSecond) - kSecondsFrom1601To1970 - 1;

// Day and month names are English whatever the thread's locale.
locale_t CLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

size_t FindIgnoringCase(std::string_view text, std::string_view key)
{
    if (key.size() > text.size())
        return std::string_view::npos;
    for (size_t i = 0; i + key.size() <= text.size(); ++i)
        if (strncasecmp(text.data() + i, key.data(), key.size()) == 0)
            return i;
    return std::string_view::npos;
}

} // namespace

bool ParseHttpDate(std::string_view line, std::string_view key, TimeTicks& time)
{
    const size_t found = FindIgnoringCase(line, key);
    if (found == std::string_view::npos)
        return false;
    // strptime reads terminated text; a date is short, so the rest of a long
    // line is of no interest.
    std::string text(line.substr(found + key.size(), 256));
    text.resize(std::strlen(text.c_str()));

    static const char* const kForms[] = {
        " %a, %d %b %Y %H:%M:%S %Z", // RFC 1123
        " %a, %d-%b-%y %H:%M:%S %Z", // RFC 850
        " %a %b %d %H:%M:%S %Y",     // asctime
    };
    const locale_t locale = CLocale();
    if (!locale)
        return false;
    for (const char* form : kForms)
    {
        struct tm fields;
        std::memset(&fields, 0, sizeof fields);
        if (!strptime_l(text.c_str(), form, &fields, locale))
            continue;
        const time_t seconds = timegm(&fields); // HTTP dates are GMT
        // Dates before 1601 or too far ahead for a signed tick count are not
        // dates a server means.
        if (seconds < -kSecondsFrom1601To1970 || seconds > kLatestUnixTime)
            return false;
        time = UnixTimeToTicks(static_cast<int64_t>(seconds));
        return true;
    }
    return false;
}
