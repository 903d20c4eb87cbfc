// The whole web saved and opened as a document: a crawled web comes back
// alike, and records of the older web schemas read with their defaults.
#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/PageTree.h"
#include "Crawl/Site.h"
#include "Crawl/UrlFilters.h"
#include "Crawl/WebPersistenceTestSupport.h"
#include "Foundation/ArchiveBuilder.h"
#include "Foundation/ArchiveTestSupport.h"
#include "Foundation/Threads/AsyncThread.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace
{
namespace fs = std::filesystem;

// Reads in binary mode, so the comparison sees the bytes exactly as they were saved. A file that
// cannot be opened gives an empty text.
std::string Bytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Null stands for a link without a target or a site without a home page and is written as "-".
std::string UrlOf(const CPage* page)
{
    return page ? page->Url() : "-";
}

// Writes one page and its outgoing links as text. The node part says "none" for a page without a
// tree node, "-" for a node without a parent, and otherwise gives the parent's address, so a page
// that moves in the tree changes the text.
void DescribePage(std::ostringstream& out, const CPage* page)
{
    const CTreePageStruct* node = page->GetTreeNode();
    out << "page " << page->Url() << " id " << page->m_id << " depth " << page->m_depth << " status "
        << page->GetStatus() << " '" << page->Title() << "' flags " << page->GetFlags() << " type "
        << page->m_headers.m_mimeType << " in " << page->m_linksIn.size() << " issues "
        << page->m_issues.size() << " node "
        << (node ? UrlOf(node->GetParent() ? node->GetParent()->GetPage() : nullptr) : "none")
        << (node && node->IsPlaced() ? " placed" : "") << '\n';
    // The casts make the small fields print as numbers instead of characters.
    for (const CLink* link : page->m_linksOut)
        out << "  out " << int(link->m_type) << '/' << int(link->m_dest) << '/' << int(link->m_flags) << ' '
            << link->Url() << " -> " << UrlOf(link->m_target) << '\n';
}

// Everything the record and the records under it keep, as text.
std::string Describe(const CWeb& web)
{
    // Patterns, sites, pages and links are written in their stored order, so a web that comes back
    // with the same items in another order also counts as different.
    std::ostringstream out;
    // The dynamic_cast gives null both for a missing structure and for one of another class;
    // either is written as "no".
    out << "scope " << static_cast<int>(web.m_scope) << " scan " << static_cast<int>(web.m_scanType)
        << " depth " << web.m_depthLimit << " stamps " << web.m_startStamp << ' ' << web.m_endStamp
        << " tree " << (dynamic_cast<const CTreeWebStruct*>(web.GetWebStruct()) ? "yes" : "no") << '\n';
    for (const CLink* pattern : web.GetBlockPatterns())
        out << "block " << pattern->Url() << '\n';
    for (const CLink* pattern : web.GetDoNotDownloadPatterns())
        out << "no download " << pattern->Url() << '\n';
    for (const auto& site : web.GetSites())
    {
        out << "site " << site->GetHomeLink()->Url() << (site.get() == web.GetStartSite() ? " start" : "")
            << " counter " << site->m_pageCounter << " blocked " << site->m_blocked << " home "
            << UrlOf(site->GetHomePage()) << " structure " << (site->GetSiteStruct() ? "yes" : "no") << '\n';
        for (const CLink* rule : site->GetRobotsRules())
            out << "rule " << int(rule->m_type) << ' ' << rule->Url() << '\n';
        for (const CPage* page : site->GetPages())
            DescribePage(out, page);
        // The robots.txt page has its own getter and is described in addition to the site's page
        // list.
        if (const CPage* robots = site->GetRobotsTxtPage())
            DescribePage(out, robots);
    }
    return out.str();
}

class WebPersistenceCrawl : public LoopbackCrawl
{
};

TEST_F(WebPersistenceCrawl, ACrawledWebSavesAndOpensAlike)
{
    // Set before the crawl, so that the web has a block pattern of the user's to save.
    g_thePrefs.m_blockedURLs.m_value = {utfstring(m_server.Url("/private/*"))};
    Crawl("/");
    const CSite* start = g_theWeb.GetStartSite();
    ASSERT_NE(start, nullptr);
    // These checks make sure that there is something to compare: a web with hardly any pages or no
    // tree would come back alike without proving much.
    ASSERT_GE(start->GetPages().size(), 8u);
    ASSERT_FALSE(g_theWeb.GetBlockPatterns().empty());
    const CTreePageStruct* root = start->GetHomePage()->GetTreeNode();
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->GetFirstChild(), nullptr) << "the crawl ends with a page tree";
    EXPECT_NE(g_theWeb.m_endStamp, 0u);
    // The description is taken as text because Clear destroys the sites and pages; the pointers
    // start and root must not be used after it.
    const std::string before = Describe(g_theWeb);

    const fs::path first = m_home.Root() / "first.site";
    const fs::path second = m_home.Root() / "second.site";
    SaveWeb(first);
    g_theWeb.Clear();
    OpenWeb(first);
    EXPECT_EQ(Describe(g_theWeb), before);
    ASSERT_NE(g_theWeb.GetCrawlPrefs(), nullptr);
    // The link index is rebuilt: every page is found at its address.
    for (const auto& site : g_theWeb.GetSites())
        for (const CPage* page : site->GetPages())
            EXPECT_EQ(g_theWeb.FindPage(*page->m_link), page) << page->Url();
    EXPECT_TRUE(CheckPageTree(g_theWeb));

    // Saved again, the web gives the same document.
    SaveWeb(second);
    // The second file is written from the web that was read. Equal bytes also cover whatever is
    // stored but not listed by Describe.
    EXPECT_EQ(Bytes(second), Bytes(first));
}

// What a crawl found, without its times: sites, pages, statuses and links.
std::string Findings()
{
    // Leaves out time stamps, page numbers and flags, so that two separate crawls of the same
    // pages can give equal texts.
    std::ostringstream out;
    out << "scope " << static_cast<int>(g_theWeb.m_scope) << " scan " << static_cast<int>(g_theWeb.m_scanType)
        << '\n';
    for (const auto& site : g_theWeb.GetSites())
    {
        out << "site " << site->GetHomeLink()->Url() << " pages " << site->GetPages().size() << '\n';
        for (const CPage* page : site->GetPages())
        {
            out << "page " << page->Url() << " depth " << page->m_depth << " status " << page->GetStatus()
                << " '" << page->Title() << "'\n";
            for (const CLink* link : page->m_linksOut)
                out << "  out " << int(link->m_type) << ' ' << link->Url() << " -> " << UrlOf(link->m_target)
                    << '\n';
        }
    }
    return out.str();
}

// Takes the findings of a whole crawl and of a folder crawl as the measure, then repeats both in
// turn, after opening a document, as a rescan and after clearing. State left over from any step
// would show as a different text.
TEST_F(WebPersistenceCrawl, CrawlsOpensAndRescansInARowGiveWhatEachGivesAlone)
{
    // The desktop program runs scan after scan in one process: nothing one
    // leaves behind may change the next.
    Crawl("/");
    const std::string whole = Findings();
    // The deep page is in the whole crawl and not in the folder crawl. The two texts therefore
    // differ, and a scope carried over from one crawl to the next cannot go unnoticed.
    ASSERT_NE(whole.find("/deep/d2.html"), std::string::npos) << whole;
    Crawl("/docs/one.html", CrawlCommand::Scoped);
    const std::string folder = Findings();
    ASSERT_EQ(folder.find("/deep/d2.html"), std::string::npos) << folder;

    Crawl("/");
    EXPECT_EQ(Findings(), whole);
    Crawl("/docs/one.html", CrawlCommand::Scoped);
    EXPECT_EQ(Findings(), folder);

    const fs::path document = m_home.Root() / "folder.site";
    SaveWeb(document);
    g_theWeb.Clear();
    OpenWeb(document);
    EXPECT_EQ(Findings(), folder);
    // The rescan starts from the web just opened from the document, not from one crawled in this
    // process.
    Crawl("/docs/one.html", CrawlCommand::Rescan);
    EXPECT_EQ(Findings(), folder);

    // Cleared, the web is as a fresh process has it.
    g_theWeb.Clear();
    EXPECT_EQ(g_theWeb.m_scope, CrawlScope::StartSite);
    EXPECT_EQ(g_theWeb.m_scanType, ScanType::WholeSite);
    EXPECT_EQ(g_theWeb.m_traverseMode, TraverseMode::Idle);
    // No thread of the earlier crawls may still be running at this point.
    EXPECT_EQ(CAsyncThread::GetLiveCount(), 0);
    Crawl("/");
    EXPECT_EQ(Findings(), whole);
}

TEST_F(WebPersistenceCrawl, ARealManualSavesAndOpensAlike)
{
    // The test needs the manual on disk and is skipped where the folder is missing.
    if (!fs::is_directory(kRealManual))
        GTEST_SKIP() << "postgresql-doc-15 is not installed";
    // The cap keeps the crawl short. The check for exactly 120 pages shows that the cap was
    // reached and not overrun.
    g_thePrefs.m_maxPageCount.m_value = 120;
    Crawl("/pg/index.html", CrawlCommand::Scoped);
    ASSERT_NE(g_theWeb.GetStartSite(), nullptr);
    ASSERT_EQ(g_theWeb.GetStartSite()->GetPageCount(), 120);
    const std::string before = Describe(g_theWeb);
    const fs::path first = m_home.Root() / "manual.site";
    const fs::path second = m_home.Root() / "manual-again.site";
    SaveWeb(first);
    g_theWeb.Clear();
    OpenWeb(first);
    EXPECT_EQ(Describe(g_theWeb), before);
    SaveWeb(second);
    EXPECT_EQ(Bytes(second), Bytes(first));
}

// Hand-built records of the web.
class WebRecordTest : public ArchiveFixture
{
protected:
    // The tests read into the global web, so it is cleared before and after each one.
    void SetUp() override { g_theWeb.Clear(); }
    void TearDown() override { g_theWeb.Clear(); }

    // A pattern link record.
    static void Pattern(ArchiveBuilder& b, uint32_t number, const char* url)
    {
        // The record has no field names: order and widths must be just what the reader expects of
        // a link with schema 5, the one all callers pass. Callers open the record in the argument
        // list, so Begin has run before the first field is written here, and End closes it by its
        // number.
        b.Int(0);
        b.Int(0);
        b.Int(0);
        b.Short(CLink::typeBlock);
        b.Short(0);
        b.Short(CLink::schemeHttp);
        b.Int(0);
        b.Byte(0);
        b.Text(url);
        b.Text(url);
        b.Byte('/');
        b.Byte(0);
        b.Text("");
        b.Int64(0);
        b.Text("");
        b.Int(0);
        b.End(number);
    }

    // Goes through a real file, so the built bytes take the same way in as a saved document.
    void Open(const std::string& bytes)
    {
        const fs::path path = PathOf("built.site");
        WriteBytesToFile(path, bytes);
        OpenWeb(path);
    }

    static std::vector<std::string> Urls(const COwningVector<CLink>& links)
    {
        std::vector<std::string> urls;
        for (const CLink* link : links)
            urls.push_back(link->Url());
        return urls;
    }
};

// What a web record of the given schema should give. The fields a schema lacks are expected to be
// empty or zero.
struct SchemaCase
{
    uint16_t schema;
    std::vector<std::string> block;
    TimeTicks start, end;
    std::vector<std::string> noDownload;
};

// Builds one record for each schema and reads it into the global web. Schema 2 brings the block
// patterns, 5 the two time stamps and 6 the patterns not to download; the test writes each part
// just from its schema on, as a reader would look for it.
TEST_F(WebRecordTest, OlderSchemasReadWithTheirDefaults)
{
    const std::vector<SchemaCase> cases = {
        {1, {}, 0, 0, {}},
        {4, {"http://example.com/private*"}, 0, 0, {}},
        {5, {"http://example.com/private*"}, 111, 222, {}},
        {6, {"http://example.com/private*"}, 111, 222, {"http://example.com/big*"}},
    };
    for (const SchemaCase& c : cases)
    {
        SCOPED_TRACE(c.schema);
        ArchiveBuilder b;
        b.Int(1);
        const uint32_t web = b.Begin(CWeb::kClassTag, c.schema);
        b.Int(0); // sites
        // The depth limit, checked after reading.
        b.Int(7);
        b.Byte(static_cast<uint8_t>(CrawlScope::AllSites));
        b.Byte(static_cast<uint8_t>(ScanType::Folder));
        b.Int(0); // start site
        b.Int(0); // web structure
        if (c.schema >= 2)
        {
            // One entry, which refers to object 2. Objects are numbered in the order they are
            // begun: the web is 1, the block pattern 2 and the pattern not to download 3.
            b.Int(1);
            b.Int(2);
        }
        if (c.schema >= 5)
        {
            b.Int64(111);
            b.Int64(222);
        }
        if (c.schema >= 6)
        {
            b.Int(1);
            b.Int(3);
        }
        b.End(web);
        // The records referred to follow after the web's own record is closed, in the order of
        // their numbers.
        if (c.schema >= 2)
            Pattern(b, b.Begin(CLink::kClassTag, 5), "http://example.com/private*");
        if (c.schema >= 6)
            Pattern(b, b.Begin(CLink::kClassTag, 5), "http://example.com/big*");

        // Values that no record here contains. With schemas 1 and 4 the stamps must come out as 0,
        // so a reader that leaves missing fields untouched would be caught with 5 and 6.
        g_theWeb.m_startStamp = 5;
        g_theWeb.m_endStamp = 6;
        // The record holds one byte for the scope. Writing that byte into 0x1234 and leaving the
        // rest would keep the 0x12 above it.
        g_theWeb.m_scope = static_cast<CrawlScope>(0x1234);
        Open(b.Finish());
        EXPECT_EQ(g_theWeb.m_depthLimit, 7);
        EXPECT_EQ(g_theWeb.m_scope, CrawlScope::AllSites) << "the upper bytes of the word are cleared";
        EXPECT_EQ(g_theWeb.m_scanType, ScanType::Folder);
        EXPECT_EQ(g_theWeb.GetStartSite(), nullptr);
        EXPECT_TRUE(g_theWeb.GetSites().empty());
        EXPECT_EQ(g_theWeb.GetWebStruct(), nullptr);
        EXPECT_EQ(Urls(g_theWeb.GetBlockPatterns()), c.block);
        EXPECT_EQ(g_theWeb.m_startStamp, c.start);
        EXPECT_EQ(g_theWeb.m_endStamp, c.end);
        EXPECT_EQ(Urls(g_theWeb.GetDoNotDownloadPatterns()), c.noDownload);
        EXPECT_NE(g_theWeb.GetCrawlPrefs(), nullptr) << "settings for an empty start address";
    }
}

// In this format an object stands inside the record that first refers to it, instead of following
// as a record of its own. The web's record is therefore closed last, after the tree and the
// pattern.
TEST_F(WebRecordTest, AWebStructureOfTheInlineFormatReadsItsWebReference)
{
    ArchiveBuilder b;
    b.m_version = 1;
    const uint32_t web = b.BeginInline(CWeb::kClassTag, 2);
    b.Int(0); // sites
    b.Int(3);
    b.Byte(static_cast<uint8_t>(CrawlScope::StartSite));
    b.Byte(static_cast<uint8_t>(ScanType::PageOnly));
    b.Int(0); // start site
    const uint32_t tree = b.BeginInline(CTreeWebStruct::kClassTag, 1);
    // Refers back to the web while its record is still being read, so the reader has to know the
    // web by its number before the record ends.
    b.Int(web);
    b.End(tree);
    b.Int(1);
    Pattern(b, b.BeginInline(CLink::kClassTag, 5), "http://example.com/old*");
    b.End(web);

    Open(b.Finish());
    const auto* structure = dynamic_cast<const CTreeWebStruct*>(g_theWeb.GetWebStruct());
    ASSERT_NE(structure, nullptr);
    // The number leads to the global web itself: the document is read into that object and not
    // into a new one.
    EXPECT_EQ(structure->GetWeb(), &g_theWeb);
    EXPECT_EQ(g_theWeb.m_depthLimit, 3);
    EXPECT_EQ(g_theWeb.m_scanType, ScanType::PageOnly);
    EXPECT_EQ(Urls(g_theWeb.GetBlockPatterns()), std::vector<std::string>{"http://example.com/old*"});
}

TEST_F(WebRecordTest, AWebWithoutStartSiteWritesANullReference)
{
    // One below the largest signed 32-bit value, to show that a limit of this size passes through
    // the record unchanged.
    g_theWeb.m_depthLimit = 2147483646;
    g_theWeb.AddBlockPattern(MakePatternLink("http://example.com/a*", CLink::typeBlock));
    g_theWeb.m_startStamp = 1000;
    // The web and its pattern; the missing start site adds nothing.
    EXPECT_EQ(g_theWeb.CountObjects(), 2);
    const fs::path path = PathOf("empty.site");
    SaveWeb(path);
    g_theWeb.Clear();
    OpenWeb(path);
    EXPECT_EQ(g_theWeb.GetStartSite(), nullptr);
    EXPECT_EQ(g_theWeb.m_depthLimit, 2147483646);
    EXPECT_EQ(g_theWeb.m_startStamp, 1000u);
    EXPECT_EQ(Urls(g_theWeb.GetBlockPatterns()), std::vector<std::string>{"http://example.com/a*"});
    // The crawl settings are there after opening even though no start site could supply an
    // address.
    EXPECT_NE(g_theWeb.GetCrawlPrefs(), nullptr);
}

// The lists own their links, so a link kept in two places would be deleted twice. When reading,
// the block list takes a pattern once, and the other list leaves out one that is already taken.
TEST_F(WebRecordTest, PatternsThatAreNotTheWebsOwnAreLeftOut)
{
    // The same pattern twice and an empty entry: one pattern.
    ArchiveBuilder b;
    b.Int(1);
    const uint32_t web = b.Begin(CWeb::kClassTag, 6);
    b.Int(0);
    b.Int(1);
    b.Byte(2);
    b.Byte(0);
    b.Int(0);
    b.Int(0);
    // Three entries follow: object 2, a null reference and object 2 again. One pattern comes of
    // them.
    b.Int(3);
    b.Int(2);
    b.Int(0);
    b.Int(2);
    // Both time stamps have to be present, as the record claims schema 6.
    b.Int64(0);
    b.Int64(0);
    b.Int(1);
    b.Int(2); // already a block pattern
    b.End(web);
    Pattern(b, b.Begin(CLink::kClassTag, 5), "http://example.com/twice*");
    Open(b.Finish());
    EXPECT_EQ(Urls(g_theWeb.GetBlockPatterns()), std::vector<std::string>{"http://example.com/twice*"});
    EXPECT_TRUE(g_theWeb.GetDoNotDownloadPatterns().empty());
}
} // namespace
