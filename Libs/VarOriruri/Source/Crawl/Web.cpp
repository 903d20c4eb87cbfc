// The global web: sites, the link index, adding pages, counts, the
// politeness delay and clearing. The traversal is in WebTraverse.cpp, the
// address filters in UrlFilters.cpp.
#include "Crawl/Web.h"

#include "Crawl/DownloadThread.h"
#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/PageTree.h"
#include "Crawl/Site.h"
#include "Foundation/Files/PathUtil.h"
#include "Foundation/LogContext.h"
#include "Foundation/Text/FormatString.h"
#include "Foundation/Text/StringPool.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/Utilities.h"
#include "Platform/AppHost.h"
#include "Settings/Prefs.h"
#include "Settings/Rule.h"
#include "WebAccess/Http/BrowserControl.h"

#include <filesystem>
#include <system_error>

// Holds the crawl in one object whose state is shared between threads. A link comes in through
// AddPage, which readies its site, lets the site create or find the page and sees that the link is
// indexed; FindLink and FindPage read that index back. Public methods that change sites or the
// index take the recursive lock themselves and may call one another, while FindSite and
// IsLocalFileInScope rely on the caller to hold it. Clear brings the object back to its starting
// state, and the destructor uses it too.
CWeb g_theWeb;

namespace
{
// The depth limit of a web that no crawl has limited.
constexpr int64_t kNoDepthLimit = 2147483646;
} // namespace

CWeb::CWeb()
{
    // The shared string pool must outlive the web, whose links and pages
    // release their strings when it is destroyed at exit.
    SharedStringPool();
    // The member's own initial value is 0, so the limit has to be raised here as well as in Clear.
    m_depthLimit = kNoDepthLimit;
}

CWeb::~CWeb()
{
    // At exit the settings store may already be gone: engine shut-down has
    // written the crawl's settings when it cleared the web.
    if (m_crawlPrefs)
        SetCurrentCrawlPrefs(nullptr);
    // Dropped before Clear, which would otherwise find the settings and write them to a store that
    // may be gone.
    m_crawlPrefs.reset();
    Clear();
}

void CWeb::Clear()
{
    CCriticalSectionLock hold(m_lock);
    // The index goes before the sites. With it empty and its generation raised, an UnindexLink
    // call made while pages and links are destroyed returns at once.
    ClearLinkIndex();
    // A plain pointer to one of the sites destroyed next, so it must not outlive them.
    m_startSite = nullptr;
    m_sites.clear();
    // After the pages whose links in name them.
    m_startLinks.clear();
    ForgetRequestTimes();
    m_preparedPages.Clear();
    m_cacheFileRemover.RemoveQueued();
    m_webStruct.reset();
    // Released after the sites, because pages may point at these objects until then.
    m_documentObjects.clear();
    m_blockPatterns.clear();
    m_blockIndex.reset();
    m_noDownloadPatterns.clear();
    if (m_crawlPrefs)
    {
        // The settings are detached as the current ones before they are written and destroyed, so
        // the current pointer is not left dangling.
        SetCurrentCrawlPrefs(nullptr);
        m_crawlPrefs->Write();
        m_crawlPrefs.reset();
    }
    m_linkCount = 0;
    m_pageCount = 0;
    // The next crawl or document starts from the defaults, not from the
    // choices of the last one.
    m_depthLimit = kNoDepthLimit;
    m_scope = CrawlScope::StartSite;
    m_scanType = ScanType::WholeSite;
    m_acceptingLinks = true;
    m_memoryLow = false;
    // The download threads ended with the crawl; their queue slots go back.
    for (std::unique_ptr<CDownloadThread>& thread : m_downloadThreads)
        thread.reset();
    m_limitHit = Limit::None;
}

void CWeb::Reset()
{
    // Held over both steps, so no other thread can add to the web between the clearing and the
    // recount.
    CCriticalSectionLock hold(m_lock);
    Clear();
    RecountThumbnails();
}

namespace
{
// The estimate of one entry of the link index.
constexpr size_t kIndexEntryBytes = 64;

size_t PoolBytes()
{
    // The count is signed; a value below zero counts as none instead of turning into a huge
    // unsigned size.
    const int64_t pool = SharedStringPool().GetByteCount();
    return static_cast<size_t>(pool > 0 ? pool : 0);
}
} // namespace

// Sizeof and MeasureSize differ only in the site method passed in. The string pool is shared, so
// it is added once here and not per site; an index of 1000 entries adds 64000 bytes.
size_t CWeb::EstimateSize(size_t (CSite::*siteSize)() const)
{
    CCriticalSectionLock hold(m_lock);
    size_t size = sizeof(CWeb) + m_linkIndex.size() * kIndexEntryBytes;
    for (const auto& site : m_sites)
        size += (site.get()->*siteSize)();
    return size + PoolBytes();
}

size_t CWeb::Sizeof()
{
    return EstimateSize(&CSite::Sizeof);
}

size_t CWeb::MeasureSize()
{
    return EstimateSize(&CSite::MeasureSize);
}

utfstring CWeb::DescribeLimit(Limit limit, int64_t value)
{
    switch (limit)
    {
    case Limit::Pages:
        return FormatString("The crawl stopped adding pages: the page limit of %ld pages was reached",
                            static_cast<long>(value));
    case Limit::Links:
        return FormatString("The crawl stopped adding links: the link limit of %ld links was reached",
                            static_cast<long>(value));
    case Limit::Memory:
        return "The crawl stopped reading pages: memory ran low";
    case Limit::None:
        break;
    }
    return {};
}

void CWeb::NoteLimitHit(Limit limit, int64_t value)
{
    // A failed exchange overwrites this variable with the limit already held, so it has to be a
    // local. Only the first limit after a Clear is logged and shown; later ones return here.
    Limit none = Limit::None;
    if (!m_limitHit.compare_exchange_strong(none, limit))
        return;
    const utfstring text = DescribeLimit(limit, value);
    g_theLog.Log(kLogCrawl, "CWeb: %hs\n", text.c_str());
    AppShowStatusText(Utf8ToOs(text).c_str());
}

// Returns the first site in order of creation that matches the link's scheme and address. A user
// page belongs to the start site whatever its address says.
CSite* CWeb::FindSite(const CLink& link) const
{
    if (m_sites.empty())
        return nullptr;
    if (link.m_type == CLink::typeUserPage)
        return m_startSite;
    // Split once here, so the address is not taken apart again for each site.
    const CSite::AddressParts parts = CSite::GetAddressParts(link);
    for (const auto& site : m_sites)
        if (site->GetHomeLink() && link.m_scheme == site->GetHomeLink()->m_scheme &&
            site->IsOnSite(link, parts))
            return site.get();
    return nullptr;
}

CLink* CWeb::AdoptStartLink(std::unique_ptr<CLink> link)
{
    if (!link)
        return nullptr;
    CCriticalSectionLock hold(m_lock);
    return m_startLinks.push_back(std::move(link));
}

// Does not look for an existing site, so callers ask FindSite first to avoid a duplicate. The
// sites are held by pointer, so the one returned stays valid when the vector grows.
CSite* CWeb::AddSite(const CLink& link)
{
    CCriticalSectionLock hold(m_lock);
    m_sites.push_back(std::make_unique<CSite>(link));
    if (!m_startSite)
        m_startSite = m_sites.back().get();
    return m_sites.back().get();
}

void CWeb::PrepareSiteFor(const CLink& link)
{
    CSite* site = nullptr;
    {
        // The early return may leave the link without a site; AddPage then creates it under its
        // own lock.
        CCriticalSectionLock hold(m_lock);
        // Only a crawl's first site reads a robots.txt.
        if (m_startSite && m_startSite->HasFetchedRobotsTxt())
            return;
        site = FindSite(link);
        if (!site)
            site = AddSite(link);
        if (site->HasFetchedRobotsTxt())
            return;
    }
    // Outside the lock: the robots.txt request of a new start site.
    site->FetchRobotsTxt();
}

CPage* CWeb::AddPage(CLink* link)
{
    if (!link)
        return nullptr;
    const bool isPage = link->IsCrawled();
    // Has to come before the lock below, since it may send a robots.txt request.
    if (isPage)
        PrepareSiteFor(*link);

    CCriticalSectionLock hold(m_lock);
    CPage* result = nullptr;
    // A page the site added or found for the link has the link indexed.
    bool indexed = false;
    if (isPage && link->m_scheme == CLink::schemeFile && !IsLocalFileInScope(*link))
        g_theLog.Log(kLogTrace, "CWeb::AddPage: didn't add %hs, local file outside the scan's start folder\n",
                     link->Url().c_str());
    else if (isPage)
    {
        CSite* site = FindSite(*link);
        if (!site)
            site = AddSite(*link);
        // With a limit of 500, the 500th page is added while the count is 499, and the next new
        // address is refused. A link to a page already known still gets its target.
        if (m_pageCount >= g_thePrefs.m_maxPageCount.m_value)
        {
            g_theLog.Log(kLogTrace, "CWeb::AddPage: didn't add %hs, hit page/link memory limit\n",
                         link->Url().c_str());
            result = FindPage(*link);
            link->m_target = result;
            // Only an address no page has yet is refused.
            if (!result)
                NoteLimitHit(Limit::Pages, g_thePrefs.m_maxPageCount.m_value);
        }
        else if (m_scope == CrawlScope::AllSites)
        {
            // Other sites are followed one step only: a page off the start site is added when the
            // link's source page is on the start site.
            if (site == m_startSite || (link->m_source && link->m_source->m_site == m_startSite))
            {
                result = site->AddPage(*link);
                indexed = result != nullptr;
            }
            else
                g_theLog.Log(
                    kLogTrace,
                    "CWeb::AddPage: didn't add %hs, not on start site or directly linked to start site\n",
                    link->Url().c_str());
        }
        else if (site == m_startSite)
        {
            result = site->AddPage(*link);
            indexed = result != nullptr;
        }
        else
            g_theLog.Log(kLogTrace, "CWeb::AddPage: didn't add %hs, not on start site\n",
                         link->Url().c_str());
    }
    else
        g_theLog.Log(kLogTrace, "CWeb::AddPage: didn't add %hs, not page\n", link->Url().c_str());

    // Refused links are indexed too, so FindLink can find them although they lead to no page.
    if (!indexed)
        IndexLink(link);
    // Counts each link offered, whether or not it gave a page.
    ++m_linkCount;
    // A page counts only through the first of its links in. If ten links lead to one page, the
    // link count rises by ten and the page count by one.
    if (result && !result->m_linksIn.empty() && result->m_linksIn.front() == link)
        ++m_pageCount;
    return result;
}

bool CWeb::IsLocalFileInScope(const CLink& link) const
{
    const CLink* start = m_startSite ? m_startSite->GetHomeLink() : nullptr;
    if (!start || start->m_scheme != CLink::schemeFile)
        return false;
    if (link.Url() == start->Url())
        return true;
    // The start folder: the start address itself when it names a folder,
    // else the folder of the start file.
    std::string folder = start->GetLocalPath();
    std::error_code error;
    // The error_code form does not throw: a path that cannot be examined counts as a file, and its
    // last part is cut. "/docs/site/index.html" gives "/docs/site/", with the slash kept.
    if (!folder.empty() && folder.back() != '/' && !std::filesystem::is_directory(folder, error))
        folder.erase(folder.rfind('/') + 1);
    return IsPathInsideFolder(link.GetLocalPath(), folder);
}

void CWeb::IndexLink(CLink* link)
{
    if (!link || link->m_type == CLink::typeRobotsTxt)
        return;
    CCriticalSectionLock hold(m_lock);
    for (const utfstring* address : {&link->Url(), &link->AliasUrl()})
    {
        if (address->empty())
            continue;
        // The key may be a view into this string, so it must live as long as the key is used.
        utfstring made;
        const std::string_view key = link->IndexKey(*address, made);
        if (key.empty())
            continue;
        auto entry = m_linkIndex.find(key);
        if (entry == m_linkIndex.end())
            entry = m_linkIndex.emplace(utfstring(key), nullptr).first;
        // A link without a target page gives way to the next one filed under the same key; a link
        // with a target stays. The generation is stamped only on a link that takes an entry.
        if (!entry->second || !entry->second->m_target)
        {
            entry->second = link;
            link->m_indexGeneration = m_linkIndexGeneration;
        }
    }
}

void CWeb::UnindexLink(CLink* link)
{
    if (!link)
        return;
    CCriticalSectionLock hold(m_lock);
    // A link that never took an entry, or took one before the last ClearLinkIndex, has nothing to
    // remove.
    if (m_linkIndex.empty() || link->m_indexGeneration != m_linkIndexGeneration)
        return;
    for (const utfstring* address : {&link->Url(), &link->AliasUrl()})
    {
        if (address->empty())
            continue;
        utfstring made;
        const auto found = m_linkIndex.find(link->IndexKey(*address, made));
        // The entry may have passed to another link with the same address, which must keep it.
        if (found != m_linkIndex.end() && found->second == link)
            m_linkIndex.erase(found);
    }
}

CLink* CWeb::FindLink(const CLink& link)
{
    CCriticalSectionLock hold(m_lock);
    CLink* found = nullptr;
    utfstring made;
    const std::string_view key = link.Url().empty() ? std::string_view() : link.IndexKey(link.Url(), made);
    auto entry = key.empty() ? m_linkIndex.end() : m_linkIndex.find(key);
    // The alias is tried only when the address has no entry at all; an entry whose link has no
    // target page still ends the search.
    if (entry == m_linkIndex.end() && !link.AliasUrl().empty())
    {
        utfstring madeForAlias;
        const std::string_view aliasKey = link.IndexKey(link.AliasUrl(), madeForAlias);
        if (!aliasKey.empty())
            entry = m_linkIndex.find(aliasKey);
    }
    if (entry != m_linkIndex.end())
        found = entry->second;
    // For a user page the key alone is not enough: the link found must also have the same URL.
    if (found && link.m_type == CLink::typeUserPage && !link.IsSameUrl(*found))
        return nullptr;
    return found;
}

CPage* CWeb::FindPage(const CLink& link)
{
    CCriticalSectionLock hold(m_lock);
    const CLink* found = FindLink(link);
    return found ? found->m_target : nullptr;
}

void CWeb::ClearLinkIndex()
{
    CCriticalSectionLock hold(m_lock);
    m_linkIndex.clear();
    // The links stored so far are no longer there; their entries are not
    // read (one may have gone while the host was not running).
    ++m_linkIndexGeneration;
}

size_t CWeb::GetIndexSize()
{
    CCriticalSectionLock hold(m_lock);
    return m_linkIndex.size();
}

bool CWeb::CanAddLinks()
{
    CCriticalSectionLock hold(m_lock);
    const int64_t limit = g_thePrefs.GetMaxLinkCount();
    // The limit is noted only during a traversal, so a call on an idle web still answers false but
    // reports nothing.
    if (m_acceptingLinks && m_linkCount >= limit && m_traverseMode != TraverseMode::Idle)
        NoteLimitHit(Limit::Links, limit);
    return m_acceptingLinks && m_linkCount < limit;
}

// The function runs with the web lock held. It must not add a site, because that could move the
// vector being walked.
void CWeb::ForEachPage(void (*function)(CPage* page, void* data), void* data)
{
    CCriticalSectionLock hold(m_lock);
    for (const auto& site : m_sites)
    {
        for (CPage* page : site->GetPages())
            function(page, data);
        if (CPage* robots = site->GetRobotsTxtPage())
            function(robots, data);
    }
}

int64_t CWeb::CountPagesAtDepth(int64_t depth)
{
    CCriticalSectionLock hold(m_lock);
    int64_t count = 0;
    for (const auto& site : m_sites)
        count += site->CountPagesAtDepth(depth);
    return count;
}

int64_t CWeb::CountPagesWithStatus(int32_t status)
{
    CCriticalSectionLock hold(m_lock);
    int64_t count = 0;
    for (const auto& site : m_sites)
        count += site->CountPagesWithStatus(status);
    return count;
}
