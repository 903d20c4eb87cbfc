// Derived settings that turn raw values into limits and times, and the
// address of the update-information page.
#include "Foundation/Text/AsciiCase.h"
#include "Foundation/Text/Escaping.h"
#include "Foundation/Text/StringPool.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/TimeTicks.h"
#include "Platform/AppHost.h"
#include "Settings/Prefs.h"
#include "Settings/PrefsStore.h"
#include "WebAccess/Url/UrlParser.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace
{

constexpr int64_t kTicksPerDay = 864000000000;
// Where the maker keeps the update information of each build.
constexpr const char* kUpdateWatchBase = "https://www.quorvane.example/Desktop/Quorvane/";

// Hosts from which a crawl takes no pages: photo sharing.
constexpr std::string_view kNoPageHosts[] = {"flickr.com"};
// Hosts from which a crawl takes at most two pages: a social network,
// micro-blogging, social bookmarking, news aggregation, an ad network, a
// professional network, a discussion forum, share buttons, discovery and
// payments. Matched anywhere in the host text.
constexpr std::string_view kFewPageHosts[] = {
    "facebook.com", "twitter.com", "delicious.com", "digg.com",        "reddit.com", "doubleclick.net",
    "linkedin.com", "disqus.com",  "addthis.com",   "stumbleupon.com", "paypal.com",
};
// The newer micro-blogging name is too short to match inside other names:
// it counts only as the whole host text.
constexpr std::string_view kFewPagesWholeHost = "x.com";
// Embedded maps and captchas of a search company, matched in the whole
// address in any letter case.
constexpr std::string_view kFewPagePrefixes[] = {"https://www.google.com/maps/embed",
                                                 "https://www.google.com/recaptcha"};

} // namespace

int64_t CPrefs::GetMaxExternalPageCount(const char* address) const
{
    const int64_t setting = m_maxExternalPageCount.m_value;
    const CUrlParser url(address ? address : "", nullptr);
    const std::string_view host = url.GetHost();
    for (const auto name : kNoPageHosts)
        if (host.find(name) != std::string_view::npos)
            return 0;
    const int64_t few = std::min<int64_t>(setting, 2);
    if (host == kFewPagesWholeHost)
        return few;
    for (const auto name : kFewPageHosts)
        if (host.find(name) != std::string_view::npos)
            return few;
    for (const auto prefix : kFewPagePrefixes)
        if (ContainsIgnoringAsciiCase(address ? address : "", prefix))
            return few;
    return setting;
}

int64_t CPrefs::GetMaxLinkCount() const
{
    if (m_maxLinkCount.m_value != std::numeric_limits<int64_t>::max())
        return m_maxLinkCount.m_value;
    return LinkLimitForPoolBytes(SharedStringPool().GetByteCount());
}

int64_t CPrefs::LinkLimitForPoolBytes(int64_t poolBytes)
{
    // A budget of 500,000,000 bytes, less 168, at 80 bytes a link.
    if (poolBytes < 0 || poolBytes + 168 > 499999999)
        return 0;
    return (499999832 - poolBytes) / 80;
}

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
