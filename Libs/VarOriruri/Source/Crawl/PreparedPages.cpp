#include "Crawl/PreparedPages.h"

#include "Crawl/HtmlPageRecord.h"
#include "Crawl/Page.h"
#include "Crawl/PreparedPage.h"
#include "Crawl/Web.h"

#include <cstddef>
#include <system_error>
#include <unordered_set>
#include <utility>

namespace
{
// The download threads may fetch every page found ahead of the scan
// thread; records are kept for this many pages at most (some 15 MB), and
// the pages downloaded while that many wait are parsed at their visits.
constexpr size_t kMostKept = 1024;
} // namespace

class CPreparedPages::CParseCount
{
public:
    CParseCount(CPreparedPages& pages, const CPage& page) : m_pages(pages), m_page(page) {}
    CParseCount(const CParseCount&) = delete;
    CParseCount& operator=(const CParseCount&) = delete;
    ~CParseCount()
    {
        {
            std::lock_guard<std::mutex> hold(m_pages.m_mutex);
            const auto found = m_pages.m_parsing.find(&m_page);
            if (found != m_pages.m_parsing.end() && --found->second <= 0)
                m_pages.m_parsing.erase(found);
        }
        m_pages.m_parsed.notify_all();
    }

private:
    CPreparedPages& m_pages;
    const CPage& m_page;
};

CPreparedPages::CPreparedPages() = default;

CPreparedPages::~CPreparedPages()
{
    StopVisitFetcher();
}

void CPreparedPages::PrepareAhead(CPage& page)
{
    if (!m_enabled)
        return;
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        if (m_pages.size() >= kMostKept)
            return;
        ++m_parsing[&page];
    }
    const CParseCount end(*this, page);
    Parse(page);
}

void CPreparedPages::StartVisitFetcher(std::function<CPage*(const CTried&)> pickNext, int threads)
{
    if (!m_visitFetchers.empty())
        return;
    // A wake from here on is seen by every thread.
    uint64_t wakes = 0;
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_stopVisitFetcher = false;
        wakes = m_fetcherWakes;
    }
    m_pickNext = std::move(pickNext);
    m_tried.clear();
    try
    {
        for (int i = 0; i < threads; ++i)
            m_visitFetchers.emplace_back([this, wakes] { RunVisitFetcher(wakes); });
    }
    catch (const std::system_error&)
    {
        // Without the threads each visit fetches its page itself.
    }
}

void CPreparedPages::RunVisitFetcher(uint64_t seenWakes)
{
    // A page the visit would not fetch keeps its state: it is tried once,
    // by one fetcher.
    const CTried wasTried = [this](const CPage& page) { return m_tried.count(&page) != 0; };
    const auto takeNext = [this, &wasTried]() -> CPage*
    {
        const std::lock_guard<std::mutex> hold(m_pickMutex);
        CPage* const page = m_pickNext(wasTried);
        if (page)
            m_tried.insert(page);
        return page;
    };
    for (;;)
    {
        {
            std::unique_lock<std::mutex> hold(m_mutex);
            m_wokenOrStopped.wait(hold, [this, seenWakes]
                                  { return m_stopVisitFetcher || m_fetcherWakes != seenWakes; });
            if (m_stopVisitFetcher)
                return;
            seenWakes = m_fetcherWakes;
        }
        // Page after page until none is left to fetch now; a fetch that
        // fails leaves the page to its visit.
        try
        {
            while (CPage* page = takeNext())
            {
                FetchAndParse(*page);
                const std::lock_guard<std::mutex> hold(m_mutex);
                if (m_stopVisitFetcher)
                    return;
            }
        }
        catch (...)
        {
        }
    }
}

void CPreparedPages::StopVisitFetcher()
{
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_stopVisitFetcher = true;
    }
    m_wokenOrStopped.notify_all();
    for (std::thread& fetcher : m_visitFetchers)
        fetcher.join();
    m_visitFetchers.clear();
}

void CPreparedPages::WakeVisitFetcher()
{
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        ++m_fetcherWakes;
    }
    // Every thread looks; one that finds nothing goes back to sleep at once.
    m_wokenOrStopped.notify_all();
}

void CPreparedPages::FetchAndParse(CPage& page)
{
    const bool downloaded = page.GetDownloadState() == DownloadState::Done;
    // Counted before the download, so that a visit of the page waits for
    // the parse after it rather than parse the page a second time.
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        if (downloaded && HasParseLocked(page))
            return;
        ++m_parsing[&page];
    }
    const CParseCount end(*this, page);
    if (downloaded)
    {
        // A visit that began before the count took no record and parses
        // the page itself; one that begins after it waits for this parse.
        CCriticalSectionLock hold(g_theWeb.GetLock());
        if (page.TestFlag(PageFlag::Visited))
            return;
    }
    else
        page.Download(false);
    // Left alone when another thread's download is under way or the page
    // was visited meanwhile: the visit has it then.
    if (m_enabled && page.GetDownloadState() == DownloadState::Done)
        Parse(page);
}

void CPreparedPages::Parse(CPage& page)
{
    // A page visited with a page check, as every page of a crawl is.
    std::unique_ptr<CPreparedPage> prepared = CPreparedPage::Prepare(page, GetPageExtractorSettings(true));
    std::unique_ptr<CPreparedPage> replaced;
    std::lock_guard<std::mutex> hold(m_mutex);
    std::unique_ptr<CPreparedPage>& slot = m_pages[&page];
    // The one replaced goes after the lock is given back.
    replaced = std::exchange(slot, std::move(prepared));
    if (!slot)
        m_pages.erase(&page);
    else
        ++m_kept;
}

bool CPreparedPages::HasParse(const CPage& page) const
{
    std::lock_guard<std::mutex> hold(m_mutex);
    return HasParseLocked(page);
}

bool CPreparedPages::HasParseLocked(const CPage& page) const
{
    return m_pages.count(&page) != 0 || m_parsing.count(&page) != 0;
}

std::unique_ptr<CPreparedPage> CPreparedPages::Take(const CPage& page)
{
    std::lock_guard<std::mutex> hold(m_mutex);
    const auto found = m_pages.find(&page);
    if (found == m_pages.end())
        return nullptr;
    std::unique_ptr<CPreparedPage> prepared = std::move(found->second);
    m_pages.erase(found);
    return prepared;
}

std::unique_ptr<CPreparedPage> CPreparedPages::TakeWhenParsed(const CPage& page)
{
    {
        std::unique_lock<std::mutex> hold(m_mutex);
        m_parsed.wait(hold, [&] { return m_parsing.count(&page) == 0; });
    }
    return Take(page);
}

void CPreparedPages::Discard(const CPage& page)
{
    Take(page);
}

void CPreparedPages::Clear()
{
    std::map<const CPage*, std::unique_ptr<CPreparedPage>> dropped;
    std::lock_guard<std::mutex> hold(m_mutex);
    dropped.swap(m_pages);
}
