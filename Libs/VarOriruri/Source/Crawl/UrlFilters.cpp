// Address filters: matching one pattern against one link, the longest-match
// rule, the built-in lists and the web's two pattern lists.
#include "Crawl/UrlFilters.h"

#include "Crawl/Link.h"
#include "Crawl/PatternIndex.h"
#include "Crawl/Web.h"
#include "Foundation/Text/StringSearch.h"
#include "Settings/Prefs.h"

#include <algorithm>

namespace
{

// Social-network login pages and a web-font service: hosts of our choice.
constexpr const char* kLoginPattern = "https://www.facebook.com/login.php?skip_api_login*";
constexpr const char* kWebFontPattern = "https://fonts.googleapis.com/*";

// Whether the link matches the pattern; hasFragment: whether the link's raw
// address holds a '#'.
bool MatchesPatternOf(const CLink& link, bool hasFragment, const CLink& pattern)
{
    if (pattern.Url().empty())
        return false;
    if (hasFragment && pattern.RawUrl().find('#') != utfstring::npos)
        return MatchPatternText(link.RawUrl(), pattern.RawUrl());
    return MatchPatternText(link.Url(), pattern.Url());
}

bool HasFragment(const CLink& link)
{
    return link.RawUrl().find('#') != utfstring::npos;
}

} // namespace

bool MatchPatternText(std::string_view subject, std::string_view pattern)
{
    const bool lead = !pattern.empty() && pattern.front() == '*';
    const bool trail = !pattern.empty() && pattern.back() == '*';
    const auto stars = static_cast<size_t>(std::count(pattern.begin(), pattern.end(), '*'));

    if (stars == 0)
        return subject == pattern;
    // A single star at one end: the pattern is the rest of it. Every link
    // found is matched against every pattern, so these common forms compare
    // at the subject's start or end before searching it.
    if (stars == 1 && trail && !lead)
        return subject.starts_with(pattern.substr(0, pattern.size() - 1));
    if (stars == 1 && lead && !trail)
    {
        // The first occurrence must be the one at the end. The last
        // characters tell most subjects apart at once (the rest is not
        // empty: a lone star is at both ends).
        const std::string_view stripped = pattern.substr(1);
        if (subject.size() < stripped.size() || subject.back() != stripped.back())
            return false;
        return subject.ends_with(stripped) && subject.find(stripped) == subject.size() - stripped.size();
    }

    size_t pos = 0;
    size_t end = 0;
    bool first = true;
    bool any = false;
    size_t start = 0;
    while (start <= pattern.size())
    {
        size_t star = pattern.find('*', start);
        if (star == std::string_view::npos)
            star = pattern.size();
        const std::string_view token = pattern.substr(start, star - start);
        start = star + 1;
        if (token.empty())
            continue;
        const size_t found = subject.find(token, pos);
        if (found == std::string_view::npos)
            return false;
        if (first && !lead && found != 0)
            return false;
        first = false;
        any = true;
        // Tokens may overlap: the next one is searched from this one's start.
        pos = found;
        end = found + token.size();
    }
    if (!any || trail)
        return true;
    return end == subject.size();
}

bool CLink::MatchesPattern(const CLink& pattern) const
{
    return MatchesPatternOf(*this, HasFragment(*this), pattern);
}

std::unique_ptr<CLink> MakePatternLink(std::string_view text, int type)
{
    auto link = std::make_unique<CLink>();
    CLink::SetPooled(link->m_url, text);
    CLink::SetPooled(link->m_rawUrl, text);
    link->m_type = static_cast<uint8_t>(type);
    return link;
}

size_t GetPatternLength(const CLink& pattern)
{
    return pattern.AliasUrl().empty() ? pattern.Url().size() : pattern.AliasUrl().size();
}

bool IsBlockedByLongestMatch(const COwningVector<CLink>& patterns, const CLink& link)
{
    size_t allow = 0;
    size_t block = 0;
    const bool hasFragment = HasFragment(link);
    for (const CLink* pattern : patterns)
    {
        if (!pattern || !MatchesPatternOf(link, hasFragment, *pattern))
            continue;
        size_t& length = pattern->m_type == CLink::typeAllow ? allow : block;
        length = std::max(length, GetPatternLength(*pattern));
    }
    return block > allow;
}

const std::vector<const char*>& BuiltInBlockPatterns()
{
    static const std::vector<const char*> patterns = {
        "*.z",   "*.gz",       "*.tgz",   "*.tar",    "*.hqx", "*.bin",  "*.sit",  "*.sea",  "*.zip",
        "*.exe", "*.arc",      "*.arj",   "*.latex",  "*.man", "*.crt",  "*.tif",  "*.tiff", "*.oda",
        "*.mcf", "*.ps",       "*.eps",   "*.ai",     "*.rtf", "*.xla",  "*.xlc",  "*.xlm",  "*.xlt",
        "*.xlw", "*.mdb",      "*.wmf",   "*.bmp",    "*.dib", "*.mpg",  "*.mpe",  "*.mpeg", "*.mpga",
        "*.mp3", "*.mp4",      "*.movie", "*.au",     "*.snd", "*.ram",  "*.rm",   "*.fif",  "*.wrl",
        "*.vrm", "*.vrml",     "*.mov",   "*.qt",     "*.aif", "*.aiff", "*.aifc", "*.asf",  "*.avi",
        "*.wav", "*.wma",      "*.wmv",   "*.dvr-ms", "*.mid", "*.midi", "*.ini",  "*.log",  "*.class",
        "*.btr", kLoginPattern};
    return patterns;
}

const std::vector<const char*>& BuiltInDoNotDownloadPatterns()
{
    static const std::vector<const char*> patterns = {kWebFontPattern, "*.exe", "*.dmg"};
    return patterns;
}

void CWeb::AddBlockPattern(std::unique_ptr<CLink> pattern)
{
    CCriticalSectionLock hold(m_lock);
    m_blockPatterns.push_back(std::move(pattern));
    m_blockIndex.reset();
}

void CWeb::AddDoNotDownloadPattern(std::unique_ptr<CLink> pattern)
{
    CCriticalSectionLock hold(m_lock);
    m_noDownloadPatterns.push_back(std::move(pattern));
}

void CWeb::InstallUrlFilters()
{
    for (const utfstring& entry : g_thePrefs.m_blockedURLs.m_value)
        AddBlockPattern(MakePatternLink(entry, CLink::typeBlock));
    for (const char* text : BuiltInBlockPatterns())
        AddBlockPattern(MakePatternLink(text, CLink::typeBlock));
    for (const char* text : BuiltInDoNotDownloadPatterns())
        AddDoNotDownloadPattern(MakePatternLink(text, CLink::typeBlock));
}

bool CWeb::IsBlocked(const CLink& link)
{
    CCriticalSectionLock hold(m_lock);
    const utfstring& address = link.Url();
    if (address.empty())
        return false;
    if (g_thePrefs.m_ignoreCGI.m_value != 0 &&
        (StrStrI(address.c_str(), "/cgi-bin/") || StrStrI(address.c_str(), "/cgibin/") ||
         StrStrI(address.c_str(), "/scripts/")))
        return true;
    // The built-in list alone has some sixty patterns, and every link found
    // is asked about.
    if (!m_blockIndex || m_blockIndex->GetSourceCount() != m_blockPatterns.size())
        m_blockIndex = std::make_unique<CPatternIndex>(m_blockPatterns);
    return m_blockIndex->IsBlocked(link);
}

bool CWeb::IsNotDownloaded(const CLink& link)
{
    CCriticalSectionLock hold(m_lock);
    for (const CLink* pattern : m_noDownloadPatterns)
        if (pattern && link.MatchesPattern(*pattern))
            return true;
    return false;
}
