// Derived settings that turn raw values into limits and times, and the
// address of the update-information page.
#include "Foundation/Escaping.h"
#include "Foundation/TextConversion.h"
#include "Foundation/TimeTicks.h"
#include "Host/AppHost.h"
#include "Settings/Prefs.h"
#include "Settings/PrefsStore.h"

#include <limits>

namespace
{

constexpr int64_t kTicksPerDay = 864000000000;
// Where the maker keeps the update information of each build.
constexpr const char* kUpdateWatchBase = "https://www.quorvane.example/Desktop/Quorvane/";

} // namespace

uint64_t CPrefs::GetNewPageCutoff() const
{
    // Any stored number of days gives a time within the tick range.
    const __int128 cutoff = static_cast<__int128>(GetCurrentTicks()) -
                            static_cast<__int128>(m_newPageDays.m_value) * kTicksPerDay;
    if (cutoff < 0)
        return 0;
    if (cutoff > static_cast<__int128>(std::numeric_limits<uint64_t>::max()))
        return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(cutoff);
}

const char* GetUpdateWatchUrl()
{
    static utfstring address;
    address = utfstring(kUpdateWatchBase) + "Linux/" + "UpdateWatch/" + AppGetVersion() + "/" +
              "?osversion=" + PercentEncode(OsToUtf8(GetOSVersionString()).c_str(), kPercentEncodeQuery);
    return address.c_str();
}
