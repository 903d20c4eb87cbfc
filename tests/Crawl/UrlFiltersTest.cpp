/*
 * Checks the address patterns that keep pages out of a crawl, from a single match up to their
 * effect on sites and pages. Patterns are links themselves, made by MakePatternLink with a block
 * or allow type. The first tests match patterns against bare links without a web. The later ones
 * put patterns into the preferences and call InstallUrlFilters, which has to happen before pages
 * are added, because a page gets its blocked status on being added.
 */
#include "Crawl/UrlFilters.h"
#include "CrawlTestSupport.h"
#include "Foundation/PageStatus.h"
#include "Foundation/Text/StringSearch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

// A link with the address texts given, not resolved.
std::unique_ptr<CLink> Raw(const std::string& url, const std::string& raw = "")
{
    auto link = std::make_unique<CLink>();
    CLink::SetPooled(link->m_url, url);
    // Left empty unless a test gives one; the fragment test needs a raw address that differs from
    // the resolved one.
    CLink::SetPooled(link->m_rawUrl, raw);
    link->m_type = CLink::typeLink;
    link->m_scheme = CLink::schemeHttp;
    return link;
}

struct MatchCase
{
    const char* address;
    const char* pattern;
    bool match;
};

// Stars split a pattern into pieces that are searched for in order, with case respected. Without a
// star at the start the first piece must begin the address, and without one at the end the last
// piece must finish it. For "a*b" on "ab", a is found at 0 and b at 1, the end, so it matches;
// "ba" fails because it does not begin with a. An empty pattern matches nothing.
TEST(UrlFilters, MatchesPattern)
{
    const MatchCase cases[] = {
        {"http://a.com/file.zip", "*.zip", true},
        {"http://a.com/file.zip?x=1", "*.zip", false},
        // The first occurrence of the text must be the one at the end.
        {"http://a.com/a.zip/b.zip", "*.zip", false},
        {"http://a.com/private/x.html", "http://a.com/private/*", true},
        {"http://a.com/Private/x.html", "http://a.com/private/*", false},
        {"http://a.com/private", "http://a.com/private/*", false},
        // A leading part must lead, wherever else it occurs.
        {"http://b.com/?to=http://a.com/private/x", "http://a.com/private/*", false},
        {"http://a.com/x.zip", "*x.zip", true},
        {"zip", "*.zip", false},
        {".zip", "*.zip", true},
        {"http://a.com/x", "*", true},
        {"http://a.com/x", "***", true},
        {"http://a.com/x", "", false},
        {"http://a.com/x", "http://a.com/x", true},
        {"http://a.com/x", "http://a.com/X", false},
        {"http://a.com/x/y", "http://a.com/x", false},
        // Star in the middle and at the end: the second token from the first's start.
        {"http://a.com/shop/cart?id=1", "http://a.com/*cart*", true},
        {"http://b.com/shop/cart", "http://a.com/*cart*", false},
        // Tokens may overlap: a*a matches a.
        {"a", "a*a", true},
        {"ab", "a*b", true},
        {"ba", "a*b", false},
        {"xab", "*a*b", true},
        {"http://a.com/x/report.pdf", "*/x/*.pdf", true},
        {"http://a.com/x/report.pdf.html", "*/x/*.pdf", false},
    };
    // All patterns are made as block patterns, as the outcome here is the bare match and not a
    // decision to block.
    for (const MatchCase& c : cases)
    {
        const std::unique_ptr<CLink> pattern(MakePatternLink(c.pattern, CLink::typeBlock));
        const auto link = Raw(c.address);
        EXPECT_EQ(link->MatchesPattern(*pattern), c.match) << c.address << " ~ " << c.pattern;
    }
}

TEST(UrlFilters, FragmentPatternsCompareRawAddresses)
{
    const std::unique_ptr<CLink> pattern(MakePatternLink("*#top", CLink::typeBlock));
    // The resolved address has lost the fragment; the raw one has it.
    const auto link = Raw("http://a.com/p.html", "p.html#top");
    EXPECT_TRUE(link->MatchesPattern(*pattern));
    // The other way round: the fragment is in the resolved address and missing from the raw one,
    // and the pattern still matches. One of the two addresses is enough, and the last link has
    // "#top" in neither.
    const auto plain = Raw("http://a.com/p.html#top", "p.html");
    EXPECT_TRUE(plain->MatchesPattern(*pattern));
    const auto other = Raw("http://a.com/p.html", "p.html#bottom");
    EXPECT_FALSE(other->MatchesPattern(*pattern));
}

// One row: a name for the failure message, the patterns in list order, the address and whether it
// ends up blocked.
struct LongestCase
{
    const char* name;
    std::vector<std::pair<const char*, int>> patterns; // text, type
    const char* address;
    bool blocked;
};

TEST(UrlFilters, LongestMatchDecides)
{
    const int block = CLink::typeBlock;
    const int allow = CLink::typeAllow;
    const LongestCase cases[] = {
        {"no patterns", {}, "http://a.com/x", false},
        {"block only", {{"http://a.com/*", block}}, "http://a.com/x", true},
        {"longer allow wins",
         {{"http://a.com/*", block}, {"http://a.com/pub/*", allow}},
         "http://a.com/pub/x",
         false},
        {"longer block wins",
         {{"http://a.com/*", allow}, {"http://a.com/priv/*", block}},
         "http://a.com/priv/x",
         true},
        {"tie allows", {{"http://a.com/x*", block}, {"http://a.com/x*", allow}}, "http://a.com/x", false},
        {"non-matching allow",
         {{"http://a.com/*", block}, {"http://b.com/long/allow/*", allow}},
         "http://a.com/x",
         true},
    };
    for (const LongestCase& c : cases)
    {
        // A fresh list for each row, which takes over the patterns pushed into it.
        COwningVector<CLink> list;
        for (const auto& [text, type] : c.patterns)
            list.push_back(MakePatternLink(text, type));
        const auto link = Raw(c.address);
        EXPECT_EQ(IsBlockedByLongestMatch(list, *link), c.blocked) << c.name;
    }
}

TEST(UrlFilters, AliasLengthWeighsRobotsPatterns)
{
    // A robots pattern carries its path as written in the alias address.
    COwningVector<CLink> patterns;
    // push_back hands back the stored link, so its alias can still be changed while the list holds
    // it.
    CLink* block = patterns.push_back(MakePatternLink("http://a.com/a*", CLink::typeBlock));
    CLink::SetPooled(block->m_aliasUrl, "/a");
    CLink* allow = patterns.push_back(MakePatternLink("http://a.com/*", CLink::typeAllow));
    CLink::SetPooled(allow->m_aliasUrl, "/");
    // The alias "/a" is weighed, 2 characters, and not the full address text. Against it the allow
    // rule's "/" weighs 1, so the block wins.
    EXPECT_EQ(GetPatternLength(*block), 2u);
    const auto link = Raw("http://a.com/abc");
    EXPECT_TRUE(IsBlockedByLongestMatch(patterns, *link));
    // Now the allow rule weighs 4 against 2 and wins. The alias changes the weight alone: the
    // match still goes by the pattern's address, which is the same as before.
    CLink::SetPooled(allow->m_aliasUrl, "/abc");
    EXPECT_FALSE(IsBlockedByLongestMatch(patterns, *link));
}

// Keeps the user's block list and the CGI preference and puts them back, since the tests below
// overwrite both.
class WebFilters : public CrawlFixture
{
protected:
    void SetUp() override
    {
        CrawlFixture::SetUp();
        m_savedBlocked = g_thePrefs.m_blockedURLs.m_value;
        m_savedCgi = g_thePrefs.m_ignoreCGI.m_value;
    }
    void TearDown() override
    {
        g_thePrefs.m_blockedURLs.m_value = m_savedBlocked;
        g_thePrefs.m_ignoreCGI.m_value = m_savedCgi;
        CrawlFixture::TearDown();
    }
    std::vector<utfstring> m_savedBlocked;
    int64_t m_savedCgi = 0;
};

TEST_F(WebFilters, InstalledListsAndBlocking)
{
    // The empty entry is installed like any other. It counts in the sizes below but blocks
    // nothing, as an empty pattern matches no address.
    g_thePrefs.m_blockedURLs.m_value = {"http://a.com/private/*", ""};
    g_thePrefs.m_ignoreCGI.m_value = 0;
    g_theWeb.InstallUrlFilters();
    const auto& blocks = g_theWeb.GetBlockPatterns();
    ASSERT_EQ(blocks.size(), 2u + BuiltInBlockPatterns().size());
    EXPECT_EQ(blocks[0]->Url(), "http://a.com/private/*");
    // The user's two entries come first, so the built-in patterns start at index 2.
    EXPECT_EQ(blocks[2]->Url(), "*.z");
    // The text searched for is 26 characters long, so finding it 26 before the end means that the
    // last pattern ends with it.
    EXPECT_EQ(blocks.back()->Url().find("/login.php?skip_api_login*"), blocks.back()->Url().size() - 26);
    ASSERT_EQ(g_theWeb.GetDoNotDownloadPatterns().size(), 3u);

    EXPECT_TRUE(g_theWeb.IsBlocked(*RawLink("http://a.com/private/x")));
    EXPECT_FALSE(g_theWeb.IsBlocked(*RawLink("http://a.com/Private/x")));
    EXPECT_TRUE(g_theWeb.IsBlocked(*RawLink("http://a.com/setup.exe")));
    EXPECT_FALSE(g_theWeb.IsBlocked(*RawLink("http://a.com/cgi-bin/x")));
    // A link without an address is not blocked.
    EXPECT_FALSE(g_theWeb.IsBlocked(*RawLink("")));
    EXPECT_TRUE(g_theWeb.IsNotDownloaded(*RawLink("http://a.com/setup.exe")));
    EXPECT_TRUE(g_theWeb.IsNotDownloaded(*RawLink("http://a.com/disk.dmg")));
    EXPECT_FALSE(g_theWeb.IsNotDownloaded(*RawLink("http://a.com/page.html")));

    // The preference takes effect without installing the filters again. Unlike the patterns, the
    // check for script folders finds "CGI-BIN" in capitals.
    g_thePrefs.m_ignoreCGI.m_value = 1;
    EXPECT_TRUE(g_theWeb.IsBlocked(*RawLink("http://a.com/CGI-BIN/x")));
    EXPECT_TRUE(g_theWeb.IsBlocked(*RawLink("http://a.com/cgibin/x")));
    EXPECT_TRUE(g_theWeb.IsBlocked(*RawLink("http://a.com/Scripts/run")));

    // Clearing the web empties both lists, so the filters have to be installed again before
    // another use.
    g_theWeb.Clear();
    EXPECT_TRUE(g_theWeb.GetBlockPatterns().empty());
    EXPECT_TRUE(g_theWeb.GetDoNotDownloadPatterns().empty());
}

TEST_F(WebFilters, BlockedPageGetsStatus1004)
{
    g_thePrefs.m_blockedURLs.m_value = {"http://example.com/private/*"};
    g_theWeb.InstallUrlFilters();
    CPage* home = MakeSite("http://example.com/");
    ASSERT_NE(home, nullptr);
    // A blocked page is still created and keeps its place in the web. What marks it is its status
    // and the excluded destination of the link leading to it, which makes the pickers pass it
    // over.
    CPage* page = AddPage(home, "private/x.html");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetStatus(), kStatusBlocked);
    EXPECT_EQ(page->m_linksIn.front()->m_dest, CLink::destExcluded);
    // One blocked page below the start page leaves the site itself open.
    EXPECT_FALSE(home->m_site->m_blocked);
}

// When the blocked page is the one the site starts from, the flag goes to the whole site, and a
// site with that flag gives out no pages to visit or download.
TEST_F(WebFilters, BlockedStartPageBlocksTheSite)
{
    g_thePrefs.m_blockedURLs.m_value = {"http://example.com/*"};
    g_theWeb.InstallUrlFilters();
    CPage* home = MakeSite("http://example.com/");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->GetStatus(), kStatusBlocked);
    EXPECT_TRUE(home->m_site->m_blocked);
    // Every later link to the site counts as blocked.
    CPage* later = AddPage(home, "http://example.com/elsewhere.html");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->GetStatus(), kStatusBlocked);
}

} // namespace
