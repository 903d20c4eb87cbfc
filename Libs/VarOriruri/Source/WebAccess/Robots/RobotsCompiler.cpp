/*
 * Turns the grammar's callbacks into robots patterns for a site. UserAgent classifies the group
 * being read while Allow and Disallow fill m_groupRules; EndRecord then moves that group into
 * m_rules or drops it. After the grammar stops, Parse hands m_rules to BlockLinks, which builds
 * the patterns. The callbacks share this state, so a group counts only once EndRecord has run for
 * it.
 */
#include "WebAccess/Robots/RobotsCompiler.h"

#include "Foundation/LogContext.h"
#include "Settings/RuleSet.h"

#include <istream>

// The scanner reads from the input during Parse, so the stream must outlive that call. The site
// may be null; then no patterns are delivered.
CRepCompiler::CRepCompiler(CRobotsSite* site, std::istream& input) : m_scanner(input), m_site(site) {}

CRepCompiler::~CRepCompiler() = default;

int CRepCompiler::yylex(const char** value, CRepLocation* location)
{
    return m_scanner.yylex(value, location);
}

void CRepCompiler::Parse()
{
    try
    {
        RunGrammar();
    }
    catch (const char* message)
    {
        g_theLog.Log(kLogCrawl, "CRepCompiler::Parse caught error %hs\n", message ? message : "");
    }
    // Also reached after a caught error, so groups completed before it still take effect.
    if (m_rulesOrigin == kStarRules || m_rulesOrigin == kOurRules)
        BlockLinks(m_rules);
}

void CRepCompiler::EndRecord()
{
    if (m_groupKind == kOurGroup)
    {
        if (m_rulesOrigin == kOurRules)
            MergeGroup();
        else
        {
            // The first group of ours replaces whatever "*" rules were collected; a "*" group
            // ending after this point is dropped.
            m_rulesOrigin = kOurRules;
            m_rules = m_groupRules;
        }
    }
    else if (m_groupKind == kStarGroup)
    {
        if (m_rulesOrigin == kStarRules)
            MergeGroup();
        else if (m_rulesOrigin == kNoRules)
        {
            m_rulesOrigin = kStarRules;
            m_rules = m_groupRules;
        }
    }
    // Runs for ignored groups too, otherwise their rules would leak into the next group.
    m_groupRules.clear();
    m_groupKind = kNoGroup;
}

// Groups for the same product token are combined: RFC 9309 section 2.2.1
// (https://www.rfc-editor.org/rfc/rfc9309#section-2.2.1).
void CRepCompiler::MergeGroup()
{
    // emplace keeps the earlier verdict: after Disallow /a in one group, Allow /a in a later one
    // leaves /a blocked.
    for (const auto& [path, verdict] : m_groupRules)
        m_rules.emplace(path, verdict);
}

// A user-agent line: RFC 9309 section 2.2.1 (https://www.rfc-editor.org/rfc/rfc9309#section-2.2.1), the
// product token matched without case; "*" is the group for every crawler.
void CRepCompiler::UserAgent(int ours, const char* agent)
{
    if (ours)
    {
        // "*" also arrives with ours set, so the first character tells it from a real name. A
        // group already ours is not demoted by a later "*", but a "*" group is raised by a later
        // name of ours.
        if (agent[0] != '*' || m_groupKind == kOurGroup)
            m_groupKind = kOurGroup;
        else
            m_groupKind = kStarGroup;
    }
    else if (m_groupKind == kNoGroup)
        m_groupKind = kOtherGroup;
}

// The allow and disallow lines: RFC 9309 section 2.2.2
// (https://www.rfc-editor.org/rfc/rfc9309#section-2.2.2).
void CRepCompiler::Allow(const char* path)
{
    // Assignment overwrites a Disallow of the same path, while Disallow's emplace cannot overwrite
    // an Allow, so line order within the group does not matter.
    m_groupRules[path] = kAllowed;
}

void CRepCompiler::Disallow(const char* path)
{
    // An empty Disallow blocks nothing; stored, it would become a pattern for the whole server.
    if (path[0] == '\0')
        return;
    m_groupRules.emplace(path, kBlocked);
}

// A sitemap line, one of the other records of RFC 9309 section 2.2.4
// (https://www.rfc-editor.org/rfc/rfc9309#section-2.2.4).
void CRepCompiler::Sitemap(const char* address)
{
    if (address[0] == '\0')
        return;
    m_sitemapUrl = address;
    if (CRule* rule = g_theRuleSet.FindRule("SeoSitemapOrg"))
        rule->m_sitemapUrl = m_sitemapUrl;
}

void CRepCompiler::Error(const CRepLocation& location, const char* message)
{
    const utfstring home = m_site ? m_site->GetHomeUrl() : utfstring();
    g_theLog.Log(kLogError, "ROBOTS.TXT %hs (%hs) at line %ld\n", home.c_str(), message, location.begin.line);
}

void CRepCompiler::BlockLinks(const RuleMap& rules)
{
    if (!m_site)
        return;
    const utfstring server = m_site->GetServerUrl();
    for (const auto& [path, verdict] : rules)
    {
        CRobotsPattern pattern;
        pattern.address = server + path;
        // With server S, /a$ becomes S/a and matches that address alone, while /a becomes S/a* and
        // matches everything that starts with it.
        if (!pattern.address.empty() && pattern.address.back() == '$')
            pattern.address.pop_back();
        else if (pattern.address.find('*') == utfstring::npos)
            pattern.address.push_back('*');
        // Kept as written, "$" included, because IsBlockedByRobots compares the lengths of these
        // texts.
        pattern.path = path;
        if (verdict == kBlocked)
        {
            if (path == "/" || path == "/*")
                g_theLog.Log(kLogCrawl,
                             "CRepCompiler::BlockLinks: path %hs blocks entire site for our agent\n",
                             path.c_str());
            else
                g_theLog.Log(kLogCrawl, "CRepCompiler::BlockLinks: path %hs blocked for our agent\n",
                             path.c_str());
            pattern.kind = kRobotsBlockKind;
        }
        else
        {
            g_theLog.Log(kLogCrawl, "CRepCompiler::BlockLinks: path %hs allowed for our agent\n",
                         path.c_str());
            pattern.kind = kRobotsAllowKind;
        }
        m_site->AddRobotsBlock(std::move(pattern));
    }
}
