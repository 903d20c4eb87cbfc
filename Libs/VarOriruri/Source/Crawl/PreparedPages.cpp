#include "Crawl/PreparedPages.h"

#include "Crawl/HtmlPageRecord.h"
#include "Crawl/PreparedPage.h"

#include <cstddef>
#include <system_error>
#include <utility>

namespace
{
// The download threads may fetch every page found ahead of the scan
// thread; records are kept for this many pages at most (some 15 MB), and
// the pages downloaded while that many wait are parsed at their visits.
constexpr size_t kMostKept = 1024;
} // namespace

CPreparedPages::CPreparedPages() = default;

CPreparedPages::~CPreparedPages()
{
    StopVisitParser();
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
    Parse(page);
}

bool CPreparedPages::AskForParse(CPage& page)
{
    if (!m_enabled)
        return false;
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        if (m_pages.count(&page) != 0 || m_parsing.count(&page) != 0)
            return false;
        m_asked = &page;
    }
    m_askedOrStopped.notify_one();
    return true;
}

void CPreparedPages::StartVisitParser()
{
    if (m_visitParser.joinable())
        return;
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_stopVisitParser = false;
    }
    try
    {
        m_visitParser = std::thread(
            [this]
            {
                for (;;)
                {
                    {
                        std::unique_lock<std::mutex> hold(m_mutex);
                        m_askedOrStopped.wait(hold, [this] { return m_stopVisitParser || m_asked; });
                        if (m_stopVisitParser)
                            return;
                    }
                    // A parse that fails leaves no record: the visit
                    // parses the page itself.
                    try
                    {
                        ParseAskedPage();
                    }
                    catch (...)
                    {
                    }
                }
            });
    }
    catch (const std::system_error&)
    {
        // Without the thread no ask is taken: each visit parses its page.
    }
}

void CPreparedPages::StopVisitParser()
{
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_stopVisitParser = true;
    }
    m_askedOrStopped.notify_all();
    if (m_visitParser.joinable())
        m_visitParser.join();
}

bool CPreparedPages::ParseAskedPage()
{
    CPage* page = nullptr;
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        page = std::exchange(m_asked, nullptr);
        if (!page)
            return false;
        ++m_parsing[page];
    }
    // The scan thread waits for this record: it is kept even when the most
    // records wait.
    Parse(*page);
    return true;
}

void CPreparedPages::Parse(CPage& page)
{
    // Ends the parse's count and wakes the scan thread, however it ends.
    struct CEnd
    {
        CPreparedPages& m_pages;
        const CPage& m_page;
        ~CEnd()
        {
            {
                std::lock_guard<std::mutex> hold(m_pages.m_mutex);
                const auto found = m_pages.m_parsing.find(&m_page);
                if (found != m_pages.m_parsing.end() && --found->second <= 0)
                    m_pages.m_parsing.erase(found);
            }
            m_pages.m_parsed.notify_all();
        }
    } end{*this, page};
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
        if (m_asked == &page)
            m_asked = nullptr;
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
    m_asked = nullptr;
}
