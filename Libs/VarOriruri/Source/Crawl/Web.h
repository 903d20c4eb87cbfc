#pragma once
// The global web: the one crawl of the process. It holds every site found,
// the index from addresses to links, the block and do-not-download pattern
// lists, the crawl's settings, counters and timers, the status images, the
// download-thread records and the recursive web lock that guards the whole
// crawl model. CWeb::Traverse runs one crawl on the scan thread.
//
// Network requests (robots.txt, pages, headers) never run while this thread
// holds the web lock: what a request needs is taken under the lock, the lock
// is released for the request and taken again to record the answer.
#include "Crawl/CacheFileRemover.h"
#include "Crawl/PatternIndex.h"
#include "Crawl/PreparedPages.h"
#include "Drawing/DrawBitmap.h"
#include "Foundation/Archive/PersistentObj.h"
#include "Foundation/LogContext.h"
#include "Foundation/OwningVector.h"
#include "Foundation/Text/TextHash.h"
#include "Foundation/Threads/ThreadCriticalSection.h"
#include "Foundation/TimeTicks.h"
#include "Platform/StringTypes.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class CLink;
class CPage;
class CPrefs;
class CSite;
class CWebStruct;
class CObjIStream;
class CObjOStream;

enum class CrawlScope : int32_t
{
    Blocked = 0,
    StartOnly = 1,
    StartSite = 2,
    AllSites = 4,
};

enum class ScanType : int32_t
{
    WholeSite = 0,
    PageOnly = 1,
    PageAndLinks = 2,
    Folder = 3,
};

enum class TraverseMode : int32_t
{
    Idle = 0,
    NewCrawl = 1,
    Recheck = 2,
};

// The crawl's timers, in the order the performance log lists them after
// Traverse and Collect.
enum class WebTimer : int
{
    Traverse,
    Collect,
    Wait,
    ParseTagSoup,
    ParseValidator,
    ParseCss,
    ApplyCss,
    ParseJs,
    ApplyJs,
    Check,
    CheckRules,
    Stats,
    Thumb,
    ScriptedChanges,
    ScriptReady,
    AccName,
    ViewPage,
    PdfValidator,
    ImageValidator,
    Count
};

class CDownloadThread;

inline constexpr int kWebDownloadThreads = 4;

class CWeb : public CPersistentObj
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("CWeb");
    static constexpr uint16_t kSchema = 6;
    static constexpr int kStatusImageCount = 7;

    CWeb();
    ~CWeb() override;

    CWeb(const CWeb&) = delete;
    CWeb& operator=(const CWeb&) = delete;

    // The global web's page-status images and MIME-type icons, loaded where
    // missing (StatusImages.cpp); other webs hold none.
    void LoadStatusImages();
    // Copies of the status image of an image class (a status's icon
    // number), of the image for a page status, and of the first MIME icon
    // whose type occurs in the text, ignoring case (empty when none does).
    CDrawBitmap GetStatusImage(int imageClass) const;
    CDrawBitmap GetStatusImageForStatus(int32_t status) const;
    CDrawBitmap GetMimeIcon(const char* mimeType) const;
    // The registered type whose icon GetMimeIcon answers; empty when none.
    utfstring GetMimeIconType(const char* mimeType) const;
    const std::array<CDrawBitmap, kStatusImageCount>& GetStatusImages() const { return m_statusImages; }
    const std::map<utfstring, CDrawBitmap>& GetMimeIcons() const { return m_mimeIcons; }

    // The stored form (WebPersistence.cpp). Reading always targets the
    // global web: it replaces the crawl held with the one read.
    void Read(CObjIStream& in) override;
    void Write(CObjOStream& out) override;
    bool IsValid() const override { return true; }
    long CountObjects() const override;
    uint32_t GetClassTag() const override { return kClassTag; }
    uint16_t GetSchema() const override { return kSchema; }
    bool CanPreCreate() const override { return false; }

    // The page tree (PageTree.cpp), under the web lock. A new structure
    // replaces the web's, gives every site a structure and every page a new
    // node, and builds the tree; none brings the existing tree up to date.
    void SetWebStruct(std::unique_ptr<CWebStruct> structure);
    CWebStruct* GetWebStruct() const { return m_webStruct.get(); }
    // Under the web lock, forgets the last crawl: the link index, the start
    // link, every site with its pages, both pattern lists, the crawl's
    // settings (written back to the store first) and the counters.
    void Clear();
    // Clear, then a recount of the pages holding thumbnails.
    void Reset();
    // The estimated size of the crawl in bytes, from the sites' running
    // totals; MeasureSize walks every page for the same figure.
    size_t Sizeof();
    size_t MeasureSize();

    // Why the last crawl stopped adding pages before the site ran out.
    enum class Limit
    {
        None,
        Pages,  // the page limit (MaxPageCount)
        Links,  // the link limit
        Memory, // memory ran low
    };
    Limit GetLimitHit() const { return m_limitHit.load(); }
    // Text naming the limit hit, for the status line and the log; empty for none.
    static utfstring DescribeLimit(Limit limit, int64_t value);

    CThreadCriticalSection& GetLock() { return m_lock; }

    // The crawl: runs one traversal from the start link (the web takes it
    // and the extra links). Raises an error held back during the visit once
    // the traversal has finished.
    void Traverse(std::unique_ptr<CLink> startLink, std::vector<std::unique_ptr<CLink>> extraLinks,
                  CrawlScope scope, ScanType scanType, TraverseMode mode);
    int64_t VisitPages();
    CPage* GetNextPageToVisit();
    void ReportProgress(CPage* page, int64_t visited);
    int64_t RecheckFlaggedPages(int64_t visited);
    // Re-collects one page on the calling thread, outside a crawl.
    void RecheckPage(CPage* page);
    // The progress percentage after n pages, before the 98 cap.
    static int64_t ProgressPercent(int64_t visited, int64_t maxPages, int mode);

    // Sites. The first site of a crawl is its start site (also called the
    // home site); the web owns every site.
    // The page the link leads to (new or known), or none. Once offered, the
    // link is in the index; the caller keeps it. A local file becomes a page
    // only in a scan that started from a local file or folder, and only
    // inside that folder: a page from the web never makes the crawl read
    // the local disk.
    CPage* AddPage(CLink* link);
    // Keeps a link that no page owns (the start link of a crawl or re-check)
    // until the web is cleared, wherever redirects and re-checks file it
    // among the pages' links in; returns it (none for none).
    CLink* AdoptStartLink(std::unique_ptr<CLink> link);
    // Creates the site for the link's host; the first becomes the start site.
    CSite* AddSite(const CLink& link);
    CSite* GetStartSite() const { return m_startSite; }
    CSite* GetHomeSite() const { return m_startSite; }
    // The site the link belongs to, or none (no lock taken).
    CSite* FindSite(const CLink& link) const;
    const std::vector<std::unique_ptr<CSite>>& GetSites() const { return m_sites; }

    // The link index: address keys (CLink::GetIndexKey of a link's address
    // and alias) to links, not owned. The first link with a target page
    // keeps its entry.
    void IndexLink(CLink* link);
    void UnindexLink(CLink* link);
    CLink* FindLink(const CLink& link);
    CPage* FindPage(const CLink& link);
    void ClearLinkIndex();
    size_t GetIndexSize();
    // While links may still be added (link limit, accepting flag).
    bool CanAddLinks();

    // Address filters.
    void InstallUrlFilters();
    bool IsBlocked(const CLink& link);
    bool IsNotDownloaded(const CLink& link);
    void AddBlockPattern(std::unique_ptr<CLink> pattern);
    void AddDoNotDownloadPattern(std::unique_ptr<CLink> pattern);
    const COwningVector<CLink>& GetBlockPatterns() const { return m_blockPatterns; }
    const COwningVector<CLink>& GetDoNotDownloadPatterns() const { return m_noDownloadPatterns; }

    // Download threads (WebDownload.cpp). Starts the first n threads, each
    // running DownloadPages; ends them after their current page.
    void StartDownloadThreads(int count);
    void StopDownloadThreads(int count);
    // One download thread's loop: the number of pages it took.
    int64_t DownloadPages(CDownloadThread* thread);
    // The page a download thread fetches next (the newest not yet taken), or
    // none.
    CPage* DownloadNextPage(CDownloadThread* thread);
    // On the scan thread as it parses the page it visits (no politeness
    // delay, download threads running): the visit fetcher goes on fetching
    // the pages the next visits take; not while the home page is visited,
    // whose parse may end the crawl, and only when one of those pages is
    // still to be fetched or parsed.
    void WakeVisitFetcher(const CPage& visiting);
    // The visit fetcher's next page: of the next few pages to visit, the
    // first one the visit would fetch that no thread has taken yet and the
    // fetcher has not tried.
    CPage* PickPageToFetchAhead(const CPreparedPages::CTried& tried);
    bool IsVisitingAhead() const { return m_visitAhead; }

    // The pages the download threads parsed ahead of their visits.
    CPreparedPages& GetPreparedPages() { return m_preparedPages; }
    // The removal of collected pages' cache files.
    CCacheFileRemover& GetCacheFileRemover() { return m_cacheFileRemover; }

    // Waits out the politeness delay before a request for the link; with
    // the countdown flag the seconds left are posted as the scan status.
    void WaitBetweenPages(const CLink& link, int countdown);

    // Calls the function for every page of every site in order, each site's
    // robots.txt page after its pages.
    void ForEachPage(void (*function)(CPage* page, void* data), void* data);
    int64_t CountPagesAtDepth(int64_t depth);
    int64_t CountPagesWithStatus(int32_t status);

    // The crawl's settings (built for the start address), or none.
    CPrefs* GetCrawlPrefs() const { return m_crawlPrefs.get(); }
    CLogTimer& GetTimer(WebTimer timer) { return m_timers[static_cast<size_t>(timer)]; }
    int64_t GetLinkCount() const { return m_linkCount; }
    int64_t GetPageCount() const { return m_pageCount; }

    int64_t m_depthLimit = 0;
    CrawlScope m_scope = CrawlScope::StartSite;
    ScanType m_scanType = ScanType::WholeSite;
    TraverseMode m_traverseMode = TraverseMode::Idle;
    // Set while a CSV map-data import runs.
    bool m_importInProgress = false;
    bool m_acceptingLinks = true;
    TimeTicks m_startStamp = 0;
    TimeTicks m_endStamp = 0;
    std::time_t m_startTime = 0;

private:
    // The first page pick gives among the sites a crawl visits, in their
    // order: every site, or the start site alone (under the web lock).
    template <class Pick> CPage* PickFromVisitedSites(Pick pick)
    {
        if (m_scope != CrawlScope::AllSites)
            return m_startSite ? pick(*m_startSite) : nullptr;
        for (const auto& site : m_sites)
            if (CPage* page = pick(*site))
                return page;
        return nullptr;
    }
    // PickPageToFetchAhead under the web lock.
    CPage* PeekPageToFetchAhead(const CPreparedPages::CTried& tried);
    // Makes sure the start site's robots.txt was read before a page is added
    // for the link: the site is created under the lock, the fetch runs
    // without it.
    void PrepareSiteFor(const CLink& link);
    // Forgets when each site was last asked for a page; the sites are gone.
    static void ForgetRequestTimes();
    // Whether a file: link may become a page of this scan (under the lock).
    bool IsLocalFileInScope(const CLink& link) const;
    void VisitOnePage(CPage* page, bool regroup);
    // The web's own estimate plus each site's, as the site gives it.
    size_t EstimateSize(size_t (CSite::*siteSize)() const);
    // Notes the first limit that stops the crawl's growth and says so.
    void NoteLimitHit(Limit limit, int64_t value);
    // The stored fields, read into a cleared web.
    void ReadFields(CObjIStream& in);
    // Takes the links without a source page held by the home page as start
    // links.
    void TakeStartLinks(CObjIStream& in);

    CThreadCriticalSection m_lock;
    // Set when the last page chosen for a visit is to go unread because
    // memory ran low (scan thread only).
    bool m_memoryLow = false;
    std::vector<std::unique_ptr<CSite>> m_sites;
    CSite* m_startSite = nullptr;
    // Every link is looked up here while it is filed; nothing walks it in
    // order.
    CTextMap<CLink*> m_linkIndex;
    // Raised each time the index is cleared (CLink::m_indexGeneration).
    uint32_t m_linkIndexGeneration = 1;
    // The links without a source page that crawls started from.
    COwningVector<CLink> m_startLinks;
    COwningVector<CLink> m_blockPatterns;
    // The block patterns prepared for matching, made again after a change.
    std::unique_ptr<CPatternIndex> m_blockIndex;
    COwningVector<CLink> m_noDownloadPatterns;
    std::unique_ptr<CPrefs> m_crawlPrefs;
    std::atomic<int64_t> m_linkCount{0};
    std::atomic<int64_t> m_pageCount{0};
    std::atomic<Limit> m_limitHit{Limit::None};
    std::array<CLogTimer, static_cast<size_t>(WebTimer::Count)> m_timers{};
    // The Wait timer is shared by every thread that requests pages.
    std::mutex m_waitTimerMutex;
    std::unique_ptr<CWebStruct> m_webStruct;
    // Objects of the opened document that nothing in the web owns (the rules
    // its issues name), kept while the web may point at them.
    std::vector<std::unique_ptr<CPersistentObj>> m_documentObjects;
    std::array<CDrawBitmap, kStatusImageCount> m_statusImages;
    std::map<utfstring, CDrawBitmap> m_mimeIcons;
    // Made on first use; each keeps its queue slot for the life of the
    // process.
    std::array<std::unique_ptr<CDownloadThread>, kWebDownloadThreads> m_downloadThreads;
    // Set while the download threads run without a politeness delay.
    std::atomic<bool> m_visitAhead{false};
    // Whether the visit fetcher may fetch: not during a home page's visit.
    std::atomic<bool> m_fetchAhead{false};
    CPreparedPages m_preparedPages;
    CCacheFileRemover m_cacheFileRemover;
};

extern CWeb g_theWeb;

// Writes the status image of every image class 0 to 10 as "errIcon<n>.png"
// and every MIME icon as its type with "/" replaced by "_" and ".png", into
// the folder (ending in a path separator). Images that are empty or cannot
// be written are logged and left out.
void SaveImageFiles(const OsString& folder);
// SaveImageFiles in two steps: the paths and images it writes (read under
// the web lock), then the writing, which touches nothing of the web.
std::vector<std::pair<OsString, CDrawBitmap>> CollectImageFiles(const OsString& folder);
void WriteImageFiles(const std::vector<std::pair<OsString, CDrawBitmap>>& files);
// Empties the working thumbnails folder (a new crawl starts).
void DeleteTempThumbnails();
