// A site of the crawl: which addresses belong to it, adding pages, the
// robots test, the pickers, counts, the title index and the stored form.
// The robots.txt fetch is in SiteRobots.cpp.
#include "Crawl/Site.h"

#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/PageTree.h"
#include "Crawl/UrlFilters.h"
#include "Crawl/Web.h"
#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"
#include "Foundation/LogContext.h"
#include "Foundation/PageStatus.h"
#include "Foundation/Text/StringSearch.h"
#include "Foundation/Threads/WakeSignal.h"
#include "Foundation/TimeTicks.h"
#include "Platform/AppHost.h"
#include "Settings/Prefs.h"
#include "WebAccess/Url/UrlParser.h"

#include <algorithm>

namespace
{
CPersistentClass<CSite> s_siteClass;

// A page's cached link record is dropped after this long.
constexpr TimeTicks kLinkRecordTicks = 60ull * 10000000ull;

// A page without a link of its own counts as not excluded. AddPage sets these destinations before
// it makes the page, so a blocked page stays in the list and its counts while the pickers pass
// over it.
bool IsExcludedDestination(const CPage* page)
{
    return page->m_link &&
           (page->m_link->m_dest == CLink::destBlockedBySite || page->m_link->m_dest == CLink::destExcluded);
}

// A time of 0 means there is no record. No timer runs for this: GetNextPageToVisit and
// GetNextFlaggedPage call it for the pages their cursors pass, so a record can outlive the limit
// until one of them reaches its page.
void ExpireLinkRecord(CPage* page, TimeTicks now)
{
    if (page->m_linkRecordTime != 0 && now > page->m_linkRecordTime + kLinkRecordTicks)
    {
        page->m_linkRecordTime = 0;
        page->m_linkRecord.clear();
        // The cleared record changes the page's size, so its share of the site's total is brought
        // up to date as well.
        page->RecountMemory();
    }
}

// The estimate of one entry of the title index.
int64_t TitleEntryBytes(const utfstring& title)
{
    // Uses the string's capacity, so callers must measure the key stored in m_titles and not the
    // page's own title. A copy may have another capacity, and m_titleBytes would then drift from
    // what MeasureSize adds up.
    return static_cast<int64_t>(sizeof(CSite::TitleGroup) + title.capacity());
}

// The estimate of one page of a title group's set.
constexpr int64_t kTitleMemberBytes = 40;
} // namespace

CSite::CSite() = default;

// The home parts are derived from the copied link, so m_homeLink has to be declared before m_home
// in the class: members are initialized in the order of their declaration.
CSite::CSite(const CLink& link)
    : m_homeLink(CLink::CopyWithKind(link, link.m_type)), m_home(GetAddressParts(*m_homeLink))
{
}

const utfstring& CSite::AddressParts::GetRegistrable() const
{
    if (!hasRegistrable)
    {
        registrable = GetRegistrableDomain(host);
        hasRegistrable = true;
    }
    return registrable;
}

namespace
{
// The last address each thread asked about and its parts: a found link's
// address is asked about several times while it is filed (whether it is
// on the home site, on its page's site, which site it belongs to).
struct CKeptAddressParts
{
    utfstring url;
    CSite::AddressParts parts;
    // Tells an empty slot from one that holds the parts of an empty address.
    bool kept = false;
};
// One slot per thread, so it is read and replaced without a lock.
thread_local CKeptAddressParts t_keptParts;
} // namespace

CSite::AddressParts CSite::GetAddressParts(const CLink& link)
{
    return GetAddressParts(link.Url());
}

// Answers from the thread's slot when the address is the one asked about last, else parses it and
// fills the slot. The parts are returned by value, so a later address that replaces the slot does
// not disturb them.
CSite::AddressParts CSite::GetAddressParts(const utfstring& url)
{
    CKeptAddressParts& kept = t_keptParts;
    if (kept.kept && kept.url == url)
        return kept.parts;
    const AddressParts parts = GetAddressParts(CUrlParser(url.c_str(), nullptr));
    KeepAddressParts(url, parts);
    return parts;
}

CSite::AddressParts CSite::GetAddressParts(const CUrlParser& address)
{
    AddressParts parts;
    // Both texts are lowered here, so the site tests can compare them with a plain ==. The one
    // with the port decides whether two addresses share a host; the one without it serves the
    // registrable domain and the additional domains.
    parts.hostAndPort = ToLowerAscii(address.GetHost());
    parts.host = ToLowerAscii(address.HostText());
    return parts;
}

// Replaces whatever the calling thread's slot held. A caller that has the parts already can store
// them here and spare the next GetAddressParts of that address a parse.
void CSite::KeepAddressParts(const utfstring& url, const AddressParts& parts)
{
    CKeptAddressParts& kept = t_keptParts;
    kept.url = url;
    kept.parts = parts;
    kept.kept = true;
}

CSite::~CSite()
{
    // The pages go first, then the robots.txt page.
    m_pages.clear();
    m_robotsPage.reset();
}

int64_t CSite::GetPageCount() const
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    return static_cast<int64_t>(m_pages.size());
}

// The cheap tests are made here as well as in the overload, so that an address which fails on its
// type or scheme is never parsed.
bool CSite::IsOnSite(const CLink& link) const
{
    if (!m_homeLink)
        return false;
    // A user's page has no host to compare: it belongs to the start site, whatever its address.
    if (link.m_type == CLink::typeUserPage)
        return this == g_theWeb.GetStartSite();
    if (link.m_scheme != m_homeLink->m_scheme)
        return false;
    return IsOnSite(link, GetAddressParts(link));
}

bool CSite::IsOnSite(const CLink& link, const AddressParts& parts) const
{
    if (!m_homeLink)
        return false;
    if (link.m_type == CLink::typeUserPage)
        return this == g_theWeb.GetStartSite();
    if (link.m_scheme != m_homeLink->m_scheme)
        return false;
    // Compares the port too. The folder rule below uses this even when the site was accepted
    // through its registrable domain.
    const bool sameHost = parts.hostAndPort == m_home.hostAndPort;

    // File addresses skip the host rules: with the scheme equal, only the folder rule can still
    // turn them away.
    if (m_homeLink->m_scheme != CLink::schemeFile)
    {
        bool onSite = false;
        if (g_thePrefs.m_visitSubDomains.m_value == 0)
            onSite = sameHost;
        else
            onSite = parts.GetRegistrable() == m_home.GetRegistrable();
        if (!onSite)
        {
            for (const utfstring& entry : g_thePrefs.m_additionalDomains.m_value)
                if (!entry.empty() && ToLowerAscii(entry) == parts.host)
                {
                    onSite = true;
                    break;
                }
        }
        if (!onSite)
            return false;
    }

    // The folder rule narrows the start host to the start address's folder.
    if (g_theWeb.m_scanType == ScanType::Folder && sameHost)
    {
        const utfstring& homeUrl = m_homeLink->Url();
        const utfstring& url = link.Url();
        const size_t homeColon = homeUrl.find(':');
        const size_t colon = url.find(':');
        if (homeColon != utfstring::npos && colon != utfstring::npos)
        {
            const std::string_view homePart = std::string_view(homeUrl).substr(homeColon);
            const size_t lastSlash = homePart.rfind('/');
            if (lastSlash != std::string_view::npos)
                return StartsWithNoCase(std::string_view(url).substr(colon),
                                        homePart.substr(0, lastSlash + 1));
        }
    }
    return true;
}

// The site's own blocked flag holds whatever the rules say: a rule that allows the link cannot
// lift it.
bool CSite::IsBlockedByRobots(const CLink& link) const
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    if (m_robotsRules.empty())
        return m_blocked;
    return IsBlockedByLongestMatch(m_robotsRules, link) || m_blocked;
}

// Finds the page the link leads to, or makes it within the limits, and then ties the two together.
// Null means the link is not crawled, or that its page would be new and a limit forbids it; a page
// that exists already is linked however deep the link lies.
CPage* CSite::AddPage(CLink& link)
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    if (!link.IsCrawled())
        return nullptr;
    const bool excluded = g_theWeb.IsBlocked(link);
    if (excluded)
        link.m_dest = CLink::destExcluded;
    const bool robots = IsBlockedByRobots(link);
    CPage* page = nullptr;
    if (robots)
    {
        // Set after the exclusion, so a link that is both excluded and blocked by robots rules
        // ends up as blocked by the site. It also replaces destSamePage, which is why the page is
        // looked up by address here.
        link.m_dest = CLink::destBlockedBySite;
        page = g_theWeb.FindPage(link);
    }
    else if (link.m_dest == CLink::destSamePage)
        page = link.m_source;
    else
        page = g_theWeb.FindPage(link);

    if (!page)
    {
        // A scan of a page and its links goes one level deeper than the set depth: with a limit of
        // 0, links at depth 1 still get a page.
        int64_t limit = g_theWeb.m_depthLimit;
        if (g_theWeb.m_scanType == ScanType::PageAndLinks)
            ++limit;
        if (link.m_depth > limit)
            return nullptr;
        CSite* start = g_theWeb.GetStartSite();
        // The cap holds for each site other than the start site, and counts that site's own pages.
        if (this != start &&
            static_cast<int64_t>(m_pages.size()) >= g_thePrefs.GetMaxExternalPageCount(link.Url().c_str()))
            return nullptr;

        auto made = std::make_unique<CPage>(this, link);
        page = made.get();
        // Pages of every site draw their ids from the start site's counter, so an id is not given
        // twice across sites. The counter is stored with the site, and numbering goes on from
        // there after loading.
        if (start)
            page->m_id = static_cast<int32_t>(++start->m_pageCounter);
        const long before = static_cast<long>(m_pages.size());
        if (excluded || robots)
        {
            // A blocked page is still made and listed, with its status set at once, so that links
            // to it have a target.
            page->SetStatus(kStatusBlocked);
            g_theLog.Log(kLogThread, "AddPage: %ld blocked '%hs'\n", before, page->Url().c_str());
            // If the very first page of the start site is blocked, the whole site is, and its
            // visit and download pickers then return nothing. This must come before m_homePage is
            // set below.
            if (!m_homePage && this == start)
                m_blocked = true;
        }
        else
            g_theLog.Log(kLogThread, "AddPage: %ld '%hs'\n", before, page->Url().c_str());
        m_pages.push_back(std::move(made));
        if (m_pages.size() == 1)
            m_homePage = page;
        // The newest page goes on top, so GetNextPageToDownload offers it first.
        m_downloadStack.push_back(page);
        // Counts a page that was made with the flag already set; later changes are counted in
        // NoteFlagsChanged.
        if (page->TestFlag(PageFlag::Reexamine))
            ++m_flaggedCount;
        CountKind(*page);
        RecountPage(*page);
        // The page's own link keeps the address once links to it go.
        g_theWeb.IndexLink(page->m_link.get());
        // Download threads waiting for work may take it.
        CrawlWakeSignal().Notify();
    }

    // From here on found and new pages are treated alike.
    page->AddLinkIn(&link);
    link.m_target = page;
    g_theWeb.IndexLink(&link);
    // A link with a fragment that turns up after its target was visited sends the page to
    // GetNextFlaggedPage for another look. Links within the same page do not.
    if (link.RawUrl().find('#') != utfstring::npos && link.m_dest != CLink::destSamePage &&
        page->TestFlag(PageFlag::Visited))
        page->SetFlags(PageFlag::Reexamine, true);
    return page;
}

void CSite::AddRobotsBlock(std::unique_ptr<CLink> pattern)
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    m_robotsRules.push_back(std::move(pattern));
}

// Gives pages in the order they were added, and marks each as visited under the lock, so no two
// callers get the same one. The cursor stays on the page returned; the next call passes over it
// because of its flag.
CPage* CSite::GetNextPageToVisit()
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    if (AppGetState() == kHostTerminating || m_blocked)
        return nullptr;
    const TimeTicks now = GetCurrentTicks();
    for (; m_visitCursor < m_pages.size(); ++m_visitCursor)
    {
        CPage* page = m_pages[m_visitCursor];
        if (!page)
            continue;
        ExpireLinkRecord(page, now);
        if (page->TestFlag(PageFlag::Visited) || IsExcludedDestination(page))
            continue;
        page->SetFlags(PageFlag::Visited, true);
        return page;
    }
    return nullptr;
}

// Looks for the page GetNextPageToVisit would give, but moves no cursor, sets no flag and expires
// no link record, so repeated calls change nothing.
CPage* CSite::PeekNextPageToVisit() const
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    if (AppGetState() == kHostTerminating || m_blocked)
        return nullptr;
    for (size_t index = m_visitCursor; index < m_pages.size(); ++index)
    {
        CPage* page = m_pages[index];
        if (page && !page->TestFlag(PageFlag::Visited) && !IsExcludedDestination(page))
            return page;
    }
    return nullptr;
}

// Offers pages from the visit cursor on to the callback, which runs with the web's lock held and
// has the last word.
CPage* CSite::PeekPageToFetchAhead(size_t window, const std::function<bool(const CPage&)>& take) const
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    if (AppGetState() == kHostTerminating || m_blocked)
        return nullptr;
    // Excluded and visited pages count towards the window too, so that a
    // look never walks more than the window, however many of them follow
    // the cursor (the visit passes over them as it takes its next page).
    const size_t end = std::min(m_pages.size(), m_visitCursor + window);
    for (size_t index = m_visitCursor; index < end; ++index)
    {
        CPage* page = m_pages[index];
        if (!page || page->TestFlag(PageFlag::Visited) || IsExcludedDestination(page))
            continue;
        // Not one whose download is under way.
        const uint8_t state = page->GetDownloadState();
        // A downloaded page is offered too, since it may still need parsing ahead of its visit.
        if ((state == DownloadState::None || state == DownloadState::Done) && take(*page))
            return page;
    }
    return nullptr;
}

bool CSite::IsDownloadable(const CPage* page)
{
    return page && !page->TestFlag(PageFlag::Visited) && !IsExcludedDestination(page) &&
           page->GetDownloadState() == DownloadState::None;
}

CPage* CSite::GetNextPageToDownload()
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    if (AppGetState() == kHostTerminating || m_blocked)
        return nullptr;
    if (m_downloadStackStale)
    {
        // The list is in order of adding and the stack is taken from its end, so a rebuilt stack
        // also gives the newest page first.
        m_downloadStack.assign(m_pages.begin(), m_pages.end());
        m_downloadStackStale = false;
    }
    // A page that cannot be taken now cannot be taken again before the
    // stack is built anew.
    while (!m_downloadStack.empty() && !IsDownloadable(m_downloadStack.back()))
        m_downloadStack.pop_back();
    // The page stays on the stack: until its download state leaves None, or it is visited or
    // excluded, the next call returns it again.
    return m_downloadStack.empty() ? nullptr : m_downloadStack.back();
}

CPage* CSite::GetNextFlaggedPage()
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    if (AppGetState() == kHostTerminating)
        return nullptr;
    const TimeTicks now = GetCurrentTicks();
    // The count ends the search as soon as no page is flagged, without a walk over the rest of the
    // list.
    for (; m_flaggedCount > 0 && m_flaggedCursor < m_pages.size(); ++m_flaggedCursor)
    {
        CPage* page = m_pages[m_flaggedCursor];
        if (!page)
            continue;
        ExpireLinkRecord(page, now);
        if (page->TestFlag(PageFlag::Reexamine) && !IsExcludedDestination(page))
        {
            // The flag is cleared before the page is handed out, so a link found during the new
            // look can flag it again.
            page->SetFlags(PageFlag::Reexamine, false);
            return page;
        }
    }
    return nullptr;
}

// Keeps the count and the cursors in step with a page's flags. Only a change counts: a page
// flagged twice in a row adds 1 once.
void CSite::NoteFlagsChanged(const CPage& page, unsigned before, unsigned after)
{
    // The robots.txt page is no page of the list.
    if (&page == m_robotsPage.get())
        return;
    const bool wasFlagged = (before & PageFlag::Reexamine) != 0;
    const bool flagged = (after & PageFlag::Reexamine) != 0;
    if (flagged != wasFlagged)
    {
        m_flaggedCount += flagged ? 1 : -1;
        // The page may lie before the cursor.
        if (flagged)
            m_flaggedCursor = 0;
    }
    if ((before & PageFlag::Visited) != 0 && (after & PageFlag::Visited) == 0)
    {
        // The page may lie before the visit cursor, which would never come back to it, and it may
        // have left the download stack while it was visited.
        m_visitCursor = 0;
        NoteDownloadStateChanged(page);
    }
}

void CSite::NoteDownloadStateChanged(const CPage& page)
{
    if (&page == m_robotsPage.get())
        return;
    // The page may have been dropped from the stack earlier, so the stack is only marked here; the
    // next GetNextPageToDownload rebuilds it once, however many pages changed.
    if (IsDownloadable(&page))
        m_downloadStackStale = true;
    // Threads waiting for work, or for the end of this page's download.
    CrawlWakeSignal().Notify();
}

// Makes every page ready to be visited and downloaded anew, in the original order. Reexamine flags
// and page statuses stay as they are.
void CSite::ResetVisitFlags()
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    for (CPage* page : m_pages)
        if (page)
        {
            page->SetFlags(PageFlag::Visited, false);
            page->SetDownloadState(DownloadState::None);
        }
    m_visitCursor = 0;
    m_downloadStackStale = true;
}

void CSite::ReservePages(size_t count)
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    m_pages.reserve(count);
}

void CSite::ShrinkPages()
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    m_pages.shrink_to_fit();
}

int64_t CSite::CountPagesAtDepth(int64_t depth) const
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    // A negative depth asks for all pages.
    if (depth < 0)
        return static_cast<int64_t>(m_pages.size());
    int64_t count = 0;
    for (const CPage* page : m_pages)
        if (page && page->m_depth == depth)
            ++count;
    return count;
}

int64_t CSite::CountPagesWithStatus(int32_t status) const
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    int64_t count = 0;
    for (const CPage* page : m_pages)
        if (page && page->GetStatus() == status)
            ++count;
    return count;
}

void CSite::CountKind(const CPage& page)
{
    // The table is indexed by link type, so a new last type must enlarge kKindCount, or the build
    // stops here.
    static_assert(kKindCount == CLink::typeSrcDoc + 1, "a count for every kind a link takes");
    if (page.m_link && page.m_link->m_type < kKindCount)
        ++m_kindCounts[page.m_link->m_type];
}

// Types within the table are answered from the running counts; any other type is counted by a walk
// over the pages.
int64_t CSite::CountPagesByLinkKind(int type) const
{
    if (type < 0 || static_cast<size_t>(type) >= kKindCount)
        return WalkPagesByLinkKind(type);
    CCriticalSectionLock hold(g_theWeb.GetLock());
    return m_kindCounts[static_cast<size_t>(type)];
}

int64_t CSite::WalkPagesByLinkKind(int type) const
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    int64_t count = 0;
    for (const CPage* page : m_pages)
        if (page && page->m_link && page->m_link->m_type == type)
            ++count;
    return count;
}

int64_t CSite::CountFoundPages() const
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    // A flagged page counts twice, as it is to be looked at once more: 10 pages with 2 flagged
    // give 12.
    return static_cast<int64_t>(m_pages.size()) + m_flaggedCount;
}

// False when the home page is missing or has no links; a null entry among its links also gives
// false.
bool CSite::HomeLinksToOnePage() const
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    if (!m_homePage || m_homePage->m_linksOut.empty())
        return false;
    const CPage* target = m_homePage->m_linksOut.front() ? m_homePage->m_linksOut.front()->m_target : nullptr;
    for (const CLink* link : m_homePage->m_linksOut)
        if (!link || link->m_target != target)
            return false;
    return true;
}

void CSite::SetRootLink(std::unique_ptr<CLink> link)
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    m_rootLink = std::move(link);
}

size_t CSite::TitleHash::operator()(const utfstring& text) const
{
    size_t hash = 5381;
    for (const char c : text)
        hash = hash * 33 + static_cast<unsigned char>(c);
    return hash;
}

// IndexTitle and UnindexTitle both ask this and look up the current title, so a page has to be
// unindexed before its title, link or these flags change; otherwise its old entry is not found.
bool CSite::TakesPartInTitles(CPage* page)
{
    return page->TestFlag(PageFlag::Visible) && !page->TestFlag(PageFlag::Hidden) && page->m_link &&
           page->m_link->IsMapLink() && page->m_link->m_type != CLink::typeSpecial;
}

// A group has a first page and the others whose content differs from it. If A, B and C share a
// title and B has the same content as A, the group holds A first and only C among the others.
void CSite::IndexTitle(CPage* page)
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    if (!page || !TakesPartInTitles(page))
        return;
    if (m_titles.empty())
        m_titles.max_load_factor(1.0f);
    const auto [entry, added] = m_titles.try_emplace(page->Title());
    if (added)
        m_titleBytes += TitleEntryBytes(entry->first);
    TitleGroup& group = entry->second;
    // The first page is missing in a new group, and in one whose first page was unindexed.
    if (!group.first)
        group.first = page;
    else if (group.first != page && !page->HasSameContent(*group.first) && group.others.insert(page).second)
        m_titleBytes += kTitleMemberBytes;
}

void CSite::UnindexTitle(CPage* page)
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    if (!page || !TakesPartInTitles(page))
        return;
    const auto found = m_titles.find(page->Title());
    if (found == m_titles.end())
        return;
    // The erase returns 0 or 1, so a page that was not among the others takes nothing off the
    // total.
    m_titleBytes -= kTitleMemberBytes * static_cast<int64_t>(found->second.others.erase(page));
    if (found->second.first == page)
    {
        // The others were chosen by comparison with the first page, so they mean nothing without
        // it and go too. They return only when indexed again. The entry itself stays, and its
        // title bytes stay in the total.
        found->second.first = nullptr;
        m_titleBytes -= kTitleMemberBytes * static_cast<int64_t>(found->second.others.size());
        found->second.others.clear();
    }
}

// Null for a title not in the index; an emptied group is still found, with no first page and no
// others.
const CSite::TitleGroup* CSite::FindTitleGroup(const utfstring& title) const
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    const auto found = m_titles.find(title);
    return found == m_titles.end() ? nullptr : &found->second;
}

const CSite::TitleGroup& CSite::FindSameTitlePages(CPage* page) const
{
    // Callers get a reference, so "no group" needs an object that outlives the call.
    static const TitleGroup empty;
    CCriticalSectionLock hold(g_theWeb.GetLock());
    if (!page || !TakesPartInTitles(page))
        return empty;
    const auto found = m_titles.find(page->Title());
    // Only a page among the others gets the group; the group's first page gets the empty one.
    if (found == m_titles.end() || !found->second.others.count(page))
        return empty;
    // Compared again because either page's content may have changed since it was indexed.
    if (found->second.first && page->HasSameContent(*found->second.first))
        return empty;
    return found->second;
}

// Adds up running totals, so it costs the same for any number of pages. MeasureSize gets the same
// estimate by a full walk, and a part added to one must be added to the other.
size_t CSite::Sizeof() const
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    const size_t fixed = sizeof(CSite) + m_pages.capacity() * sizeof(CPage*) +
                         m_robotsRules.size() * static_cast<size_t>(CLink::GetMemorySize());
    return fixed + static_cast<size_t>(m_pageBytes + m_titleBytes);
}

void CSite::RecountPage(CPage& page)
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    if (&page == m_robotsPage.get())
        return;
    const int64_t size = page.GetMemorySize();
    // Adds only the change: a page counted at 500 bytes that now takes 650 raises the total by
    // 150. The robots.txt page stays out, as it is not in the list that MeasureSize walks.
    m_pageBytes += size - page.m_countedMemory;
    page.m_countedMemory = size;
}

size_t CSite::MeasureSize() const
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    size_t size = sizeof(CSite) + m_pages.capacity() * sizeof(CPage*);
    for (const CPage* page : m_pages)
        if (page)
            size += static_cast<size_t>(page->GetMemorySize());
    size += m_robotsRules.size() * static_cast<size_t>(CLink::GetMemorySize());
    for (const auto& [title, group] : m_titles)
        size += static_cast<size_t>(TitleEntryBytes(title) +
                                    kTitleMemberBytes * static_cast<int64_t>(group.others.size()));
    return size;
}

// Rebuilds the totals from the pages and titles themselves and sends both cursors back to the
// start.
void CSite::RecountAll()
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    m_pageBytes = 0;
    m_flaggedCount = 0;
    m_kindCounts.fill(0);
    for (CPage* page : m_pages)
        if (page)
        {
            // Must be zeroed along with m_pageBytes, since RecountPage adds only the difference
            // from it.
            page->m_countedMemory = 0;
            RecountPage(*page);
            if (page->TestFlag(PageFlag::Reexamine))
                ++m_flaggedCount;
            CountKind(*page);
        }
    m_titleBytes = 0;
    for (const auto& [title, group] : m_titles)
        m_titleBytes +=
            TitleEntryBytes(title) + kTitleMemberBytes * static_cast<int64_t>(group.others.size());
    m_visitCursor = 0;
    m_flaggedCursor = 0;
    m_downloadStackStale = true;
}

long CSite::CountObjects() const
{
    // The 1 is the site itself. The home page is not asked separately, because it is one of the
    // listed pages.
    long count = 1;
    if (m_siteStruct)
        count += m_siteStruct->CountObjects();
    if (m_homeLink)
        count += m_homeLink->CountObjects();
    for (const CPage* page : m_pages)
        if (page)
            count += page->CountObjects();
    for (const CLink* rule : m_robotsRules)
        if (rule)
            count += rule->CountObjects();
    if (m_rootLink)
        count += m_rootLink->CountObjects();
    if (m_robotsPage)
        count += m_robotsPage->CountObjects();
    return count;
}

// The order here is the file format, and Read must follow it step by step. Running totals, cursors
// and the home address parts are not stored; Read works them out again.
void CSite::Write(CObjOStream& out)
{
    g_theLog.Log(kLogTrace, "CSite::Write\n");
    out.WriteObject(m_siteStruct.get());
    out.WriteObject(m_homeLink.get());
    out.WriteObject(m_homePage);
    WriteColl(out, m_pages);
    WriteColl(out, m_robotsRules);
    out.WriteByte(m_blocked ? 1 : 0);
    out.WriteObject(m_rootLink.get());
    out.WriteLong(static_cast<long>(m_pageCounter));
    out.WriteObject(m_robotsPage.get());
}

void CSite::Read(CObjIStream& in)
{
    g_theLog.Log(kLogTrace, "CSite::Read\n");
    const uint16_t schema = in.GetStoredSchema(this);
    // A structure that stands for another site stays with that site.
    auto* structure = in.ReadObjectOf<CSiteStruct>();
    // The structure is taken over only if it is a tree of this very site and the stream gives up
    // its ownership.
    if (const auto* tree = dynamic_cast<const CTreeSiteStruct*>(structure); tree && tree->GetSite() == this)
        if (std::unique_ptr<CPersistentObj> owned = in.ClaimObject(structure))
            m_siteStruct.reset(static_cast<CSiteStruct*>(owned.release()));
    // Old files shared the home link with another owner: the site keeps a
    // copy of it.
    if (schema <= 2)
    {
        if (const CLink* shared = in.ReadObjectOf<CLink>())
            m_homeLink = CLink::CopyWithKind(*shared, shared->m_type);
    }
    else
    {
        m_homeLink = in.ReadOwnedObjectOf<CLink>();
    }
    // Only a pointer to the page: the page list read next owns it.
    m_homePage = in.ReadObjectOf<CPage>();
    // A damaged file may name no page, or a page another site owns: such an
    // entry is left out.
    ReadOwnedColl(in, m_pages);
    ReadOwnedColl(in, m_robotsRules);
    // Each later field is read only from files whose schema has it; reading it from an older one
    // would shift everything after it.
    if (schema >= 2)
        m_blocked = in.ReadByte() != 0;
    if (schema >= 4)
        m_rootLink = in.ReadOwnedObjectOf<CLink>();
    if (schema >= 5)
        m_pageCounter = in.ReadLong();
    if (schema >= 6)
        m_robotsPage = in.ReadOwnedObjectOf<CPage>();
    // Needed by IsOnSite, which compares every address with these parts.
    if (m_homeLink)
        m_home = GetAddressParts(*m_homeLink);
    m_ignoreCase = true;
    m_aliasState = 0;
    m_robotsFetched = true;
    // A site loaded with pages is never blocked as a whole, whatever the file says; otherwise its
    // pickers would return nothing.
    if (!m_pages.empty())
        m_blocked = false;
    // Comes last, because it counts the pages read above.
    RecountAll();
}
