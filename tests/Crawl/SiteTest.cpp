/*
 * Checks how a site decides which addresses belong to it, hands out pages to download and visit,
 * accepts new pages, and groups and counts them. The tests work on the global web and preferences,
 * so the fixture saves the settings they change and puts them back. Pages are built in memory with
 * MakeSite and AddPage, and the first site made is the start site. The picker tests depend on the
 * order of their calls, since picking a page changes its flags.
 */
#include "CrawlTestSupport.h"
#include "Platform/AppHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// Saves the settings these tests change and restores them afterwards. The host state has to be
// kHostMapping while a test runs, because the pickers return null once the host is terminating.
class SiteFixture : public CrawlFixture
{
protected:
    void SetUp() override
    {
        CrawlFixture::SetUp();
        m_subDomains = g_thePrefs.m_visitSubDomains.m_value;
        m_subsites = g_thePrefs.m_additionalDomains.m_value;
        m_external = g_thePrefs.m_maxExternalPageCount.m_value;
        m_depthLimit = g_theWeb.m_depthLimit;
        m_scanType = g_theWeb.m_scanType;
        CrawlerHostState.store(kHostMapping);
    }
    // Runs in the reverse order of SetUp: the globals are restored before the base fixture takes
    // down its own part.
    void TearDown() override
    {
        g_thePrefs.m_visitSubDomains.m_value = m_subDomains;
        g_thePrefs.m_additionalDomains.m_value = m_subsites;
        g_thePrefs.m_maxExternalPageCount.m_value = m_external;
        g_theWeb.m_depthLimit = m_depthLimit;
        g_theWeb.m_scanType = m_scanType;
        CrawlerHostState.store(kHostUninitialised);
        CrawlFixture::TearDown();
    }

    int64_t m_subDomains = 0;
    std::vector<utfstring> m_subsites;
    int64_t m_external = 0;
    int64_t m_depthLimit = 0;
    ScanType m_scanType = ScanType::WholeSite;
};

// One row: the site's home address, the address asked about, the sub-domain preference, the scan
// type and the expected answer.
struct OnSiteCase
{
    const char* home;
    const char* address;
    int64_t subDomains;
    ScanType scanType;
    bool onSite;
};

TEST_F(SiteFixture, IsOnSite)
{
    // The subsite list is the same for every row, so rows with another host also show that the
    // list lets in nothing but its own entry.
    g_thePrefs.m_additionalDomains.m_value = {"cdn.example.net"};
    const ScanType whole = ScanType::WholeSite;
    const ScanType folder = ScanType::Folder;
    const OnSiteCase cases[] = {
        {"http://example.com/", "http://example.com/x", 0, whole, true},
        {"http://example.com/", "http://EXAMPLE.com/x", 0, whole, true},
        {"http://example.com/", "http://example.com:8080/x", 0, whole, false},
        {"http://example.com:8080/", "http://example.com:8080/x", 0, whole, true},
        {"http://example.com/", "http://www.example.com/", 0, whole, false},
        {"http://example.com/", "ftp://example.com/", 0, whole, false},
        {"http://example.com/", "http://www.example.com/", 1, whole, true},
        {"http://www.example.com/", "http://a.b.example.com:81/", 1, whole, true},
        {"http://example.com/", "http://example.org/", 1, whole, false},
        // Hosts under a shared public suffix are separate sites.
        {"http://alice.github.io/", "http://bob.github.io/", 1, whole, false},
        {"http://alice.github.io/", "http://www.alice.github.io/", 1, whole, true},
        {"http://www.bbc.co.uk/", "http://news.bbc.co.uk/", 1, whole, true},
        {"http://ab.co.uk/", "http://cd.co.uk/", 1, whole, false},
        // The subsite list names exact hosts.
        {"http://example.com/", "http://cdn.example.net/x", 0, whole, true},
        {"http://example.com/", "http://CDN.example.net/x", 0, whole, true},
        {"http://example.com/", "http://img.cdn.example.net/x", 0, whole, false},
        // The folder rule narrows the start host only.
        {"http://example.com/docs/index.html", "http://example.com/other/", 0, folder, false},
        {"http://example.com/docs/index.html", "http://example.com/DOCS/page", 0, folder, true},
        {"http://example.com/docs/index.html", "http://example.com/docs/sub/page", 0, folder, true},
        {"http://example.com/docs/index.html", "http://example.com/docs/sub/page", 0, whole, true},
        {"http://example.com/docs/index.html", "http://example.com/other/", 0, whole, true},
        {"http://example.com/docs/index.html", "http://cdn.example.net/other", 0, folder, true},
        {"http://example.com/docs/index.html", "http://www.example.com/other", 1, folder, true},
        {"http://example.com", "http://example.com/anything", 0, folder, true},
    };
    for (const OnSiteCase& c : cases)
    {
        // Preference and scan type are set before the site is built and asked, so each row stands
        // alone and leaves nothing for the next one.
        g_thePrefs.m_visitSubDomains.m_value = c.subDomains;
        g_theWeb.m_scanType = c.scanType;
        const auto home = RawLink(c.home);
        const CSite site(*home);
        auto link = RawLink(c.address);
        // Searching backwards from position 0 is a test for a leading "ftp:". The link's scheme is
        // then set by hand, so that the row has the same host under another scheme and expects it
        // to be off the site.
        if (std::string(c.address).rfind("ftp:", 0) == 0)
            link->m_scheme = CLink::schemeFtp;
        EXPECT_EQ(site.IsOnSite(*link), c.onSite) << c.home << " / " << c.address << " sub=" << c.subDomains;
    }
}

TEST(SiteAddressParts, EachAddressGetsItsOwnPartsWhateverWasAskedBefore)
{
    // Asked in this order on one thread: repeats, changes and addresses
    // that do not parse come out as a first parse of each would give them.
    const struct
    {
        // Host names come back in lower case, and the port appears in hostAndPort just where the
        // address writes one. An address that does not parse gives two empty texts, not the parts
        // of the address asked before it.
        const char* address;
        const char* hostAndPort;
        const char* host;
    } cases[] = {
        {"http://Example.COM:8080/a", "example.com:8080", "example.com"},
        {"http://Example.COM:8080/a", "example.com:8080", "example.com"},
        {"http://other.example/", "other.example", "other.example"},
        {"not an address", "", ""},
        {"http://other.example/", "other.example", "other.example"},
        {"http://127.0.0.1:18461/index.html", "127.0.0.1:18461", "127.0.0.1"},
    };
    for (const auto& c : cases)
    {
        const CSite::AddressParts parts = CSite::GetAddressParts(utfstring(c.address));
        EXPECT_EQ(parts.hostAndPort, c.hostAndPort) << c.address;
        EXPECT_EQ(parts.host, c.host) << c.address;
    }
    // Parts handed over for an address answer for that address only.
    CSite::AddressParts kept;
    // The two addresses asked below differ in the port alone. If the kept parts were handed out
    // for port 82 as well, the second check would see "kept.example:81".
    kept.hostAndPort = "kept.example:81";
    kept.host = "kept.example";
    CSite::KeepAddressParts("http://kept.example:81/page", kept);
    EXPECT_EQ(CSite::GetAddressParts(utfstring("http://kept.example:81/page")).hostAndPort,
              "kept.example:81");
    EXPECT_EQ(CSite::GetAddressParts(utfstring("http://kept.example:82/page")).hostAndPort,
              "kept.example:82");
}

// The result is the public suffix plus one label, in lower case: "co.uk" is a suffix, so
// "a.b.example.co.uk" gives "example.co.uk". "github.io" is a suffix too, which makes
// "alice.github.io" a domain of its own. Numeric addresses, single-label names and the empty text
// come back unchanged.
TEST(RegistrableDomain, FromThePublicSuffixList)
{
    EXPECT_EQ(GetRegistrableDomain("www.Example.COM"), "example.com");
    EXPECT_EQ(GetRegistrableDomain("a.b.example.co.uk"), "example.co.uk");
    EXPECT_EQ(GetRegistrableDomain("alice.github.io"), "alice.github.io");
    EXPECT_EQ(GetRegistrableDomain("127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(GetRegistrableDomain("localhost"), "localhost");
    EXPECT_EQ(GetRegistrableDomain(""), "");
}

TEST(WebProgress, Formula)
{
    struct Case
    {
        int64_t visited, max;
        // Mode 1 is the linear share, mode 0 the logarithmic one and mode 2 the mean of both,
        // rounded down. For 10 of 100 the linear value is 10 and the logarithmic one 5, so the
        // mean of 7.5 is reported as 7. A maximum of 0 gives 0.
        int mode;
        int64_t percent;
    };
    const Case cases[] = {
        {100, 16072, 2, 20}, // linear 0, logarithmic 2 x 20
        {100, 16072, 1, 0},  {100, 16072, 0, 40}, {1, 16072, 2, 0}, {10, 100, 1, 10},
        {10, 100, 0, 5},     {10, 100, 2, 7},     {100, 0, 1, 0},   {16072, 16072, 2, 92},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CWeb::ProgressPercent(c.visited, c.max, c.mode), c.percent)
            << c.visited << "/" << c.max << " mode " << c.mode;
}

// A user page has an empty address here, so no host can be compared. The start site claims it, and
// the second site does not.
TEST_F(SiteFixture, UserPagesBelongToTheStartSite)
{
    CPage* home = MakeSite("http://example.com/");
    MakeSite("http://other.org/");
    const auto user = RawLink("", CLink::typeUserPage);
    EXPECT_TRUE(home->m_site->IsOnSite(*user));
    EXPECT_FALSE(g_theWeb.GetSites()[1]->IsOnSite(*user));
}

// One run through the pickers, where each step relies on the flags and states left by the steps
// before it. The pages stand in the order home, a, b, c.
TEST_F(SiteFixture, Pickers)
{
    CPage* home = MakeSite("http://example.com/");
    CPage* a = AddPage(home, "a.html");
    CPage* b = AddPage(home, "b.html");
    CPage* c = AddPage(home, "c.html");
    CSite* site = home->m_site;
    ASSERT_EQ(site->GetPageCount(), 4);
    // Excluding c keeps it out of all three pickers for the rest of the test, though it still
    // counts as a page of the site.
    c->m_link->m_dest = CLink::destExcluded;

    // Downloads from the back, skipping excluded and started pages.
    EXPECT_EQ(site->GetNextPageToDownload(), b);
    // The test marks the download as started itself; b is then passed over and the search goes on
    // towards the front.
    b->SetDownloadState(DownloadState::Running);
    EXPECT_EQ(site->GetNextPageToDownload(), a);

    // Visits from the front, marking each page visited.
    EXPECT_EQ(site->GetNextPageToVisit(), home);
    EXPECT_TRUE(home->TestFlag(PageFlag::Visited));
    EXPECT_EQ(site->GetNextPageToVisit(), a);
    // The home page is out as well, since it was visited above.
    EXPECT_EQ(site->GetNextPageToDownload(), nullptr); // a visited, b started, c excluded
    // A running download does not keep a page from being visited. After b only the excluded c is
    // left, so the next call gives null.
    EXPECT_EQ(site->GetNextPageToVisit(), b);
    EXPECT_EQ(site->GetNextPageToVisit(), nullptr);

    b->SetFlags(PageFlag::Reexamine, true);
    c->SetFlags(PageFlag::Reexamine, true);
    // The four pages count once, and the two flagged for another look count once more: 4 + 2.
    EXPECT_EQ(site->CountFoundPages(), 6);
    // Picking a flagged page clears its flag, so b is given out once. The flag on c does not help
    // it, because c is excluded.
    EXPECT_EQ(site->GetNextFlaggedPage(), b);
    EXPECT_FALSE(b->TestFlag(PageFlag::Reexamine));
    EXPECT_EQ(site->GetNextFlaggedPage(), nullptr);

    // The reset takes back the download state too: b goes from Running to None.
    site->ResetVisitFlags();
    EXPECT_FALSE(a->TestFlag(PageFlag::Visited));
    EXPECT_EQ(b->GetDownloadState(), DownloadState::None);

    // A blocked site, or a terminating host, yields nothing.
    site->m_blocked = true;
    // After the reset there are pages to visit and download again, so the null results of those
    // two pickers come from the blocked flag here and from the host state below.
    EXPECT_EQ(site->GetNextPageToVisit(), nullptr);
    EXPECT_EQ(site->GetNextPageToDownload(), nullptr);
    site->m_blocked = false;
    CrawlerHostState.store(kHostTerminating);
    EXPECT_EQ(site->GetNextPageToVisit(), nullptr);
    EXPECT_EQ(site->GetNextPageToDownload(), nullptr);
    EXPECT_EQ(site->GetNextFlaggedPage(), nullptr);
    CrawlerHostState.store(kHostMapping);
}

TEST_F(SiteFixture, OldLinkRecordsAreDropped)
{
    CPage* home = MakeSite("http://example.com/");
    home->m_linkRecord = "cached";
    // The record is made 61 seconds old. Picking the page for a visit drops the cached text and
    // its time together, so no time is left standing for a record that is gone.
    home->m_linkRecordTime = GetCurrentTicks() - SecondsToTicks(61);
    EXPECT_EQ(home->m_site->GetNextPageToVisit(), home);
    EXPECT_TRUE(home->m_linkRecord.empty());
    EXPECT_EQ(home->m_linkRecordTime, 0u);
}

// Shows the depth limit and the cap on pages of other sites. AddPage answers a refusal with null,
// which callers have to expect.
TEST_F(SiteFixture, AddPageLimits)
{
    g_theWeb.m_depthLimit = 1;
    CPage* home = MakeSite("http://example.com/");
    CPage* a = AddPage(home, "a.html");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(AddPage(a, "b.html"), nullptr); // link depth 2 exceeds 1
    // With this scan type the limit of 1 lets pages at depth 2 through, so the address refused
    // just before is now accepted.
    g_theWeb.m_scanType = ScanType::PageAndLinks;
    EXPECT_NE(AddPage(a, "b.html"), nullptr); // one more level

    // Pages of other sites stop at the per-host cap.
    g_thePrefs.m_maxExternalPageCount.m_value = 1;
    // The home page of the other site already fills the cap of 1, so the next page there is
    // refused.
    CPage* away = MakeSite("http://other.org/");
    ASSERT_NE(away, nullptr);
    EXPECT_EQ(AddPage(away, "second.html"), nullptr);
    // Numbers come from the start site's counter.
    EXPECT_EQ(home->m_id, 1);
    // home, a, b and away take the numbers 1 to 4. The refused attempt to add b took none, or away
    // would have 5.
    EXPECT_EQ(away->m_id, 4);
}

TEST_F(SiteFixture, FragmentLinkToVisitedPageFlagsIt)
{
    CPage* home = MakeSite("http://example.com/");
    CPage* a = AddPage(home, "a.html");
    a->SetFlags(PageFlag::Visited, true);
    // The address with a fragment leads to the page already there, not to a new one. As that page
    // was visited before, it is flagged to be looked at again.
    EXPECT_EQ(AddPage(home, "a.html#part"), a);
    EXPECT_TRUE(a->TestFlag(PageFlag::Reexamine));
}

// Pages with the same title form a group, but a page whose content equals that of the group's
// first page is not reported as sharing its title.
TEST_F(SiteFixture, TitleGroups)
{
    CPage* home = MakeSite("http://example.com/");
    CPage* a = AddPage(home, "a.html");
    CPage* b = AddPage(home, "b.html");
    CPage* c = AddPage(home, "c.html");
    int n = 0;
    for (CPage* page : {a, b, c})
    {
        page->m_headers.m_status = 200;
        // The hashes come out as 1 for a, 2 for b and 1 for c, so a and c are alike and b differs.
        SetHashBlob(page == c ? 1 : static_cast<uint64_t>(++n), page->m_contentHash);
    }
    SetHashBlob(1, a->m_contentHash); // c has a's content
    // The titles are set last, when status and content hash are already in place for whatever
    // SetTitle does with the page.
    for (CPage* page : {a, b, c})
        page->SetTitle("Same");
    CSite* site = home->m_site;
    EXPECT_TRUE(site->FindSameTitlePages(a).others.empty()); // the first page
    // The answer depends on the page asked about: b gets the group, while the first page a and its
    // copy c each get an empty one.
    const CSite::TitleGroup& group = site->FindSameTitlePages(b);
    EXPECT_EQ(group.first, a);
    EXPECT_EQ(group.others.size(), 1u); // c has the same content as a
    EXPECT_TRUE(site->FindSameTitlePages(c).others.empty());

    site->UnindexTitle(a);
    // The group stays after its first page is taken out, but with a null first page; b does not
    // move up. Code that follows the pointer has to allow for that.
    EXPECT_EQ(site->FindTitleGroup("Same")->first, nullptr);
    EXPECT_TRUE(site->FindSameTitlePages(b).others.empty());
}

TEST_F(SiteFixture, CountsAndHomeLinks)
{
    CPage* home = MakeSite("http://example.com/");
    CPage* a = AddPage(home, "a.html");
    // A second link to the same page: HomeLinksToOnePage counts different targets, not links, so
    // it stays true.
    AddPage(home, "a.html");
    CSite* site = home->m_site;
    EXPECT_TRUE(site->HomeLinksToOnePage());
    // This page hangs under a, at depth 2, and does not change what the home page links to.
    AddPage(a, "b.html");
    a->m_headers.m_status = 200;
    // A depth of -1 counts the pages of all depths: home, a and b.
    EXPECT_EQ(site->CountPagesAtDepth(-1), 3);
    EXPECT_EQ(site->CountPagesAtDepth(2), 1);
    EXPECT_EQ(site->CountPagesWithStatus(200), 1);
    EXPECT_EQ(site->CountPagesByLinkKind(CLink::typePage), 3);
    // The second target of the home page's links turns the answer to false.
    AddPage(home, "c.html");
    EXPECT_FALSE(site->HomeLinksToOnePage());
}

} // namespace
