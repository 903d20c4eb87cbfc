#include "Crawl/PreparedPages.h"

#include "Crawl/HtmlPageRecord.h"
#include "Crawl/PreparedPage.h"

#include <cstddef>
#include <utility>

namespace
{
// The download threads may fetch every page found ahead of the scan
// thread; records are kept for this many pages at most (some 15 MB), and
// the pages downloaded while that many wait are parsed at their visits.
constexpr size_t kMostKept = 1024;
} // namespace

CPreparedPages::CPreparedPages() = default;

CPreparedPages::~CPreparedPages() = default;

void CPreparedPages::PrepareAhead(CPage& page)
{
    if (!m_enabled)
        return;
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        if (m_pages.size() >= kMostKept)
            return;
    }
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
