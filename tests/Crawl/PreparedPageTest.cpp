// A page parsed ahead of its visit is filed only while everything its parse
// read is as it was: the page's file, headers, title and base, and the
// extractor's settings; a parse that asks about the web is not kept.
#include "Crawl/PreparedPage.h"
#include "Crawl/PreparedPages.h"
#include "CrawlTestSupport.h"
#include "Foundation/Text/TextConversion.h"
#include "Support/TestHome.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace
{

constexpr const char* kPage = "<html><head><title>One</title></head><body>"
                              "<a href=\"two.html\">2</a><a href=\"/three.html?a=1\">3</a></body></html>";

class PreparedPageTest : public CrawlFixture
{
public:
    void SetUp() override
    {
        CrawlFixture::SetUp();
        m_page = MakeSite("http://example.test/one.html");
        m_path = m_home.Root() / "one.html";
        Write(kPage);
        m_page->m_localFile = Utf8ToOs(m_path.string());
        m_page->m_headers.m_status = 200;
        m_page->m_headers.m_mimeType = "text/html";
        m_settings = GetPageExtractorSettings(false);
    }

    void Write(const std::string& text) { std::ofstream(m_path, std::ios::binary | std::ios::trunc) << text; }

    TestHome m_home;
    CPage* m_page = nullptr;
    std::filesystem::path m_path;
    CHtmlCompilerSettings m_settings;
};

TEST_F(PreparedPageTest, KeepsTheExtractorsCallsWithTheAddressesResolved)
{
    const std::unique_ptr<CPreparedPage> prepared = CPreparedPage::Prepare(*m_page, m_settings);
    ASSERT_NE(prepared, nullptr);
    EXPECT_TRUE(prepared->IsCurrent(*m_page, m_settings, m_page->m_localFile));
    std::vector<std::string> links;
    for (const CPreparedPage::CFact& fact : prepared->GetFacts())
        if (fact.kind == CPreparedPage::CFact::Kind::Link)
        {
            ASSERT_TRUE(fact.link && fact.link->resolvedAhead);
            links.push_back(fact.link->resolved.url);
        }
    EXPECT_EQ(links, (std::vector<std::string>{"http://example.test/two.html",
                                               "http://example.test/three.html?a=1"}));

    prepared->Replay(*m_page, nullptr);
    EXPECT_EQ(m_page->Title(), "One");
    ASSERT_EQ(m_page->GetLinksOut().size(), 2u);
    EXPECT_EQ(m_page->GetLinksOut()[0]->Url(), "http://example.test/two.html");
    EXPECT_EQ(m_page->GetLinksOut()[1]->RawUrl(), "/three.html?a=1");
}

TEST_F(PreparedPageTest, KeepsEachHostsAddressPartsOnce)
{
    Write("<html><body><a href=\"two.html\">2</a><a href=\"http://other.test:8080/x\">x</a>"
          "<a href=\"/three.html\">3</a></body></html>");
    const std::unique_ptr<CPreparedPage> prepared = CPreparedPage::Prepare(*m_page, m_settings);
    ASSERT_NE(prepared, nullptr);
    const std::vector<CSite::AddressParts>& parts = prepared->GetAddressParts();
    EXPECT_EQ(parts.size(), 2u);
    std::vector<std::string> links;
    for (const CPreparedPage::CFact& fact : prepared->GetFacts())
        if (fact.kind == CPreparedPage::CFact::Kind::Link)
        {
            ASSERT_TRUE(fact.link && fact.link->resolvedAhead);
            const int32_t index = fact.link->partsIndex;
            ASSERT_TRUE(index >= 0 && static_cast<size_t>(index) < parts.size());
            const CSite::AddressParts expected = CSite::GetAddressParts(fact.link->resolved.url);
            EXPECT_EQ(parts[static_cast<size_t>(index)].hostAndPort, expected.hostAndPort);
            EXPECT_EQ(parts[static_cast<size_t>(index)].host, expected.host);
            links.push_back(fact.link->Resolved().raw);
        }
    // The addresses as written come back whole.
    EXPECT_EQ(links, (std::vector<std::string>{"two.html", "http://other.test:8080/x", "/three.html"}));

    prepared->Replay(*m_page, nullptr);
    ASSERT_EQ(m_page->GetLinksOut().size(), 3u);
    EXPECT_EQ(m_page->GetLinksOut()[1]->Url(), "http://other.test:8080/x");
    EXPECT_EQ(m_page->GetLinksOut()[2]->RawUrl(), "/three.html");
}

TEST_F(PreparedPageTest, IsStaleOnceAnythingItsParseReadHasChanged)
{
    const std::pair<const char*, std::function<void(PreparedPageTest&)>> changes[] = {
        {"the file was written again",
         [](PreparedPageTest& test) { test.Write(std::string(kPage) + "<a href=\"four.html\">"); }},
        {"the headers' character set",
         [](PreparedPageTest& test) { test.m_page->m_headers.SetCharset("iso-8859-2", 5); }},
        {"the headers' type",
         [](PreparedPageTest& test) { test.m_page->m_headers.m_mimeType = "application/xhtml+xml"; }},
        {"the page got a title", [](PreparedPageTest& test) { test.m_page->SetTitle("Given"); }},
        {"the page got a base",
         [](PreparedPageTest& test) {
             test.m_page->SetBaseLink(
                 std::make_unique<CLink>(nullptr, "http://example.test/sub/", CLink::typeBase));
         }},
        {"links are no longer followed",
         [](PreparedPageTest& test) { test.m_page->SetFlags(PageFlag::FollowLinks, false); }},
        {"the extractor's settings",
         [](PreparedPageTest& test) { test.m_settings.useParamTags = !test.m_settings.useParamTags; }},
        {"the ignored query parameters",
         [](PreparedPageTest&) { g_thePrefs.m_ignoredParams.m_value.push_back("a"); }},
    };
    for (const auto& [name, change] : changes)
    {
        SCOPED_TRACE(name);
        TearDown();
        SetUp();
        const std::unique_ptr<CPreparedPage> prepared = CPreparedPage::Prepare(*m_page, m_settings);
        ASSERT_NE(prepared, nullptr);
        change(*this);
        EXPECT_FALSE(prepared->IsCurrent(*m_page, m_settings, m_page->m_localFile));
    }
}

TEST_F(PreparedPageTest, AParseThatAsksAboutTheWebIsNotKept)
{
    const char* const pages[] = {
        "<html><head><base href=\"/sub/\"></head><body><a href=\"x.html\">x</a></body></html>",
        "<html><head><link rel=\"canonical\" href=\"one.html\"></head></html>",
        "<html><head><meta http-equiv=\"refresh\" content=\"0; url=two.html\"></head></html>",
    };
    for (const char* text : pages)
    {
        SCOPED_TRACE(text);
        Write(text);
        EXPECT_EQ(CPreparedPage::Prepare(*m_page, m_settings), nullptr);
    }
    // Nor a page that is not an HTML page answered in full.
    Write(kPage);
    m_page->m_headers.m_status = 404;
    EXPECT_EQ(CPreparedPage::Prepare(*m_page, m_settings), nullptr);
    m_page->m_headers.m_status = 200;
    m_page->m_headers.m_mimeType = "image/png";
    EXPECT_EQ(CPreparedPage::Prepare(*m_page, m_settings), nullptr);
}

} // namespace

// The visit fetcher downloads a page as its visit would (already downloaded
// here) and keeps its parse, unless parsing ahead is off; neither leaves a
// count a visit would wait for.
TEST_F(PreparedPageTest, AFetchAheadKeepsTheParseOfTheDownloadedPage)
{
    CPreparedPages pages;
    m_page->SetDownloadState(DownloadState::Done);
    pages.FetchAndParse(*m_page);
    const std::unique_ptr<CPreparedPage> taken = pages.TakeWhenParsed(*m_page);
    ASSERT_NE(taken, nullptr);
    EXPECT_TRUE(taken->IsCurrent(*m_page, GetPageExtractorSettings(true), m_page->m_localFile));
    EXPECT_EQ(pages.Take(*m_page), nullptr);

    pages.SetEnabled(false);
    pages.FetchAndParse(*m_page);
    EXPECT_EQ(pages.TakeWhenParsed(*m_page), nullptr) << "parsing ahead is off";
}

// A page a download thread has fetched is only parsed by the fetcher: not
// again once it has a record (the record stays, stale here once the file
// changed), and not once its visit has begun (the visit parses it).
TEST_F(PreparedPageTest, AFetchOfADownloadedPageParsesItOnlyWhenNoOneHas)
{
    CPreparedPages pages;
    m_page->SetDownloadState(DownloadState::Done);
    EXPECT_FALSE(pages.HasParse(*m_page));
    pages.FetchAndParse(*m_page);
    EXPECT_TRUE(pages.HasParse(*m_page));
    Write(std::string(kPage) + "<p>changed</p>");
    pages.FetchAndParse(*m_page);
    const std::unique_ptr<CPreparedPage> kept = pages.TakeWhenParsed(*m_page);
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(kept->IsCurrent(*m_page, GetPageExtractorSettings(true), m_page->m_localFile))
        << "the first record was kept, not parsed again";
    EXPECT_FALSE(pages.HasParse(*m_page));

    m_page->SetFlags(PageFlag::Visited, true);
    pages.FetchAndParse(*m_page);
    EXPECT_FALSE(pages.HasParse(*m_page));
    EXPECT_EQ(pages.TakeWhenParsed(*m_page), nullptr);
}

// From its start to its stop the visit fetcher takes the pages its pick
// gives, each once, when woken; it starts once however often it is started,
// and again after a stop.
TEST_F(PreparedPageTest, TheVisitFetcherFetchesEachPickedPageOnceFromItsStartToItsStop)
{
    CPreparedPages pages;
    pages.StopVisitFetcher();
    m_page->SetDownloadState(DownloadState::Done);
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        std::mutex mutex;
        std::condition_variable changed;
        int picks = 0;
        bool passedOver = false;
        pages.StartVisitFetcher(
            [&](const CPreparedPages::CTried& tried) -> CPage*
            {
                const std::lock_guard<std::mutex> hold(mutex);
                ++picks;
                passedOver = tried(*m_page);
                changed.notify_all();
                return passedOver ? nullptr : m_page;
            });
        pages.StartVisitFetcher([](const CPreparedPages::CTried&) -> CPage* { return nullptr; });
        pages.WakeVisitFetcher();
        {
            std::unique_lock<std::mutex> hold(mutex);
            changed.wait(hold, [&] { return passedOver; });
            EXPECT_EQ(picks, 2) << "the page, then nothing: it was tried";
        }
        pages.StopVisitFetcher();
        const std::unique_ptr<CPreparedPage> taken = pages.TakeWhenParsed(*m_page);
        ASSERT_NE(taken, nullptr);
        EXPECT_TRUE(taken->IsCurrent(*m_page, GetPageExtractorSettings(true), m_page->m_localFile));
    }
    // Stopped: a wake is not taken.
    pages.WakeVisitFetcher();
    EXPECT_EQ(pages.TakeWhenParsed(*m_page), nullptr);
}

// The fetcher's threads take turns to pick, and share what they have tried:
// a page is taken by one of them, once, however many look for work.
TEST_F(PreparedPageTest, TheVisitFetchersThreadsTakeEachPageOnceBetweenThem)
{
    CPreparedPages pages;
    m_page->SetDownloadState(DownloadState::Done);
    std::mutex mutex;
    std::condition_variable changed;
    int taken = 0;
    int passedOver = 0;
    constexpr int kThreads = 3;
    pages.StartVisitFetcher(
        [&](const CPreparedPages::CTried& tried) -> CPage*
        {
            const std::lock_guard<std::mutex> hold(mutex);
            const bool wasTried = tried(*m_page);
            ++(wasTried ? passedOver : taken);
            changed.notify_all();
            return wasTried ? nullptr : m_page;
        },
        kThreads);
    pages.WakeVisitFetcher();
    {
        // Every thread is woken and looks at least once.
        std::unique_lock<std::mutex> hold(mutex);
        changed.wait(hold, [&] { return passedOver >= kThreads - 1 && taken + passedOver >= kThreads; });
    }
    pages.StopVisitFetcher();
    EXPECT_EQ(taken, 1);
    EXPECT_NE(pages.TakeWhenParsed(*m_page), nullptr);
}
