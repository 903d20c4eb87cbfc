// The order in which the crawl visits and downloads pages: a table of steps
// against hand-made sites, each step an action on the web and the page it
// must choose. The visit takes the oldest page not yet visited, the
// download threads the newest page neither visited nor taken, site by site
// (visits from the first site, downloads from the last), whatever was
// added, taken, finished or reset in between.
#include "CrawlTestSupport.h"
#include "Platform/AppHost.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{

enum class Step
{
    MakeSite,  // page: a new site's home page at the address in `from`
    Add,       // page: found through a link on `from`
    Exclude,   // page: its own link is excluded by the filters
    Visit,     // the page the scan thread visits next ("" none)
    Peek,      // the page it would visit next, left unvisited ("" none)
    Download,  // the page a download thread takes next ("" none); it starts
    Done,      // page: its download ended
    Collected, // page: visited, its cache file gone (download state back to none)
    Unvisit,   // page: to be visited and downloaded again (a re-check)
    Reexamine, // page: flagged to be examined again
    Flagged,   // the flagged page taken next in the second pass ("" none)
    Found,     // `page` is the number of pages found over all sites
    Reset,     // every site's visit flags and download states reset
    AllSites,  // the crawl's scope becomes all sites
};

struct PickerStep
{
    Step step;
    const char* page;
    const char* from = "";
};

class PickerOrder : public CrawlFixture
{
protected:
    void SetUp() override
    {
        CrawlFixture::SetUp();
        CrawlerHostState.store(kHostMapping);
    }
    void TearDown() override
    {
        CrawlerHostState.store(kHostUninitialised);
        CrawlFixture::TearDown();
    }

    std::string Name(const CPage* page) const
    {
        if (!page)
            return "";
        for (const auto& [name, each] : m_pages)
            if (each == page)
                return name;
        return "?";
    }

    void Run(const std::vector<PickerStep>& steps)
    {
        int row = 0;
        for (const PickerStep& step : steps)
        {
            SCOPED_TRACE("step " + std::to_string(row++) + " " + step.page);
            CPage* page = m_pages.count(step.page) ? m_pages.at(step.page) : nullptr;
            switch (step.step)
            {
            case Step::MakeSite:
                m_pages[step.page] = MakeSite(step.from);
                ASSERT_NE(m_pages[step.page], nullptr);
                break;
            case Step::Add:
                m_pages[step.page] = AddPage(m_pages.at(step.from), step.page);
                ASSERT_NE(m_pages[step.page], nullptr);
                break;
            case Step::Exclude:
                page->m_link->m_dest = CLink::destExcluded;
                break;
            case Step::Visit:
                EXPECT_EQ(Name(g_theWeb.GetNextPageToVisit()), step.page);
                break;
            case Step::Peek:
            {
                CPage* next = nullptr;
                for (const auto& site : g_theWeb.GetSites())
                    if ((next = site->PeekNextPageToVisit()) != nullptr)
                        break;
                EXPECT_EQ(Name(next), step.page);
                break;
            }
            case Step::Download:
            {
                CPage* next = g_theWeb.DownloadNextPage(nullptr);
                EXPECT_EQ(Name(next), step.page);
                if (next)
                    next->SetDownloadState(DownloadState::Running);
                break;
            }
            case Step::Done:
                page->SetDownloadState(DownloadState::Done);
                break;
            case Step::Collected:
                page->SetDownloadState(DownloadState::None);
                break;
            case Step::Unvisit:
                page->SetFlags(PageFlag::Visited, false);
                page->SetDownloadState(DownloadState::None);
                break;
            case Step::Reexamine:
                page->SetFlags(PageFlag::Reexamine, true);
                break;
            case Step::Flagged:
            {
                CPage* next = nullptr;
                for (const auto& site : g_theWeb.GetSites())
                    if ((next = site->GetNextFlaggedPage()) != nullptr)
                        break;
                EXPECT_EQ(Name(next), step.page);
                break;
            }
            case Step::Found:
            {
                int64_t found = 0;
                for (const auto& site : g_theWeb.GetSites())
                    found += site->CountFoundPages();
                EXPECT_EQ(found, std::stoll(step.page));
                break;
            }
            case Step::Reset:
                for (const auto& site : g_theWeb.GetSites())
                    site->ResetVisitFlags();
                break;
            case Step::AllSites:
                g_theWeb.m_scope = CrawlScope::AllSites;
                break;
            }
        }
    }

    std::map<std::string, CPage*> m_pages;
};

TEST_F(PickerOrder, OneSite)
{
    Run({
        {Step::MakeSite, "home", "http://example.com/"},
        {Step::Add, "a.html", "home"},
        {Step::Add, "b.html", "home"},
        {Step::Add, "c.html", "home"},
        {Step::Exclude, "c.html"},
        {Step::Found, "4"},
        // Threads take from the back, the scan from the front.
        {Step::Download, "b.html"},
        {Step::Download, "a.html"},
        {Step::Download, "home"},
        {Step::Download, ""},
        {Step::Visit, "home"},
        {Step::Collected, "home"},
        {Step::Visit, "a.html"},
        {Step::Add, "d.html", "a.html"},
        {Step::Add, "e.html", "a.html"},
        {Step::Add, "f.html", "a.html"},
        {Step::Download, "f.html"},
        {Step::Download, "e.html"},
        {Step::Done, "f.html"},
        // The look at the next visit leaves it to the visit; a page taken
        // by a thread is visited all the same.
        {Step::Peek, "b.html"},
        {Step::Peek, "b.html"},
        {Step::Visit, "b.html"},
        {Step::Peek, "d.html"},
        // A page the scan thread started itself is not taken again.
        {Step::Visit, "d.html"},
        {Step::Download, ""},
        {Step::Add, "g.html", "d.html"},
        {Step::Add, "h.html", "d.html"},
        {Step::Visit, "e.html"},
        {Step::Download, "h.html"},
        {Step::Download, "g.html"},
        {Step::Download, ""},
        {Step::Visit, "f.html"},
        {Step::Visit, "g.html"},
        {Step::Visit, "h.html"},
        {Step::Peek, ""},
        {Step::Visit, ""},
        {Step::Download, ""},
        // Pages found after the scan ran dry are taken as before.
        {Step::Add, "i.html", "h.html"},
        {Step::Add, "j.html", "h.html"},
        {Step::Download, "j.html"},
        {Step::Visit, "i.html"},
        {Step::Download, ""},
        {Step::Visit, "j.html"},
        {Step::Visit, ""},
        {Step::Found, "11"},
        // A re-check of one page visits and downloads it again.
        {Step::Unvisit, "b.html"},
        {Step::Download, "b.html"},
        {Step::Visit, "b.html"},
        {Step::Visit, ""},
        // The end of a crawl resets every page.
        {Step::Reset, ""},
        {Step::Download, "j.html"},
        {Step::Download, "i.html"},
        {Step::Visit, "home"},
        {Step::Visit, "a.html"},
        {Step::Visit, "b.html"},
        {Step::Visit, "d.html"},
        {Step::Download, "h.html"},
        // Flagged pages come from the front, each once; each counts as found twice.
        {Step::Reexamine, "e.html"},
        {Step::Reexamine, "b.html"},
        {Step::Reexamine, "c.html"},
        {Step::Found, "14"},
        {Step::Flagged, "b.html"},
        {Step::Found, "13"},
        {Step::Flagged, "e.html"},
        // An excluded page keeps its flag and is never taken.
        {Step::Flagged, ""},
        {Step::Found, "12"},
    });
}

TEST_F(PickerOrder, AllSitesVisitsTheFirstSiteFirstAndDownloadsTheNewestSiteFirst)
{
    Run({
        {Step::AllSites, ""},
        {Step::MakeSite, "home", "http://example.com/"},
        {Step::Add, "a.html", "home"},
        {Step::MakeSite, "other", "http://other.org/"},
        {Step::Add, "o1.html", "other"},
        {Step::MakeSite, "third", "http://third.net/"},
        {Step::Download, "third"},
        {Step::Download, "o1.html"},
        {Step::Visit, "home"},
        {Step::Add, "b.html", "home"},
        {Step::Download, "other"},
        {Step::Download, "b.html"},
        {Step::Download, "a.html"},
        {Step::Download, ""},
        {Step::Visit, "a.html"},
        {Step::Visit, "b.html"},
        {Step::Visit, "other"},
        {Step::Add, "o2.html", "other"},
        {Step::Download, "o2.html"},
        {Step::Visit, "o1.html"},
        {Step::Visit, "o2.html"},
        {Step::Visit, "third"},
        {Step::Visit, ""},
        {Step::Add, "c.html", "b.html"},
        {Step::Visit, "c.html"},
        {Step::Visit, ""},
        {Step::Found, "8"},
        {Step::Reexamine, "o1.html"},
        {Step::Reexamine, "a.html"},
        {Step::Flagged, "a.html"},
        {Step::Flagged, "o1.html"},
        {Step::Flagged, ""},
    });
}

} // namespace
