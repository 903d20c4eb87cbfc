/*
 * Checks how a page takes its state from the link that led to it, and how flags, statuses,
 * headers, hashes and outgoing links change it. MakeSite creates a start page in the global
 * g_theWeb, and AddPage links from a page to an address and returns the target page. Tests often
 * write fields such as m_headers.m_status directly to set a starting state before the method under
 * test runs. Larger rule sets are tables whose row name is printed on failure.
 */
#include "Crawl/CrawlTestSupport.h"
#include "Foundation/PageStatus.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Support/TestHome.h"

#include <fstream>

namespace
{
using PageTest = CrawlFixture;

// The link type decides the depth: a frame stays at the depth of the page that shows it, 1, while
// a page reached by the canonical link goes one deeper, to 2. The new page's own link keeps the
// frame type, but a canonical link is recorded as typePage. Ids follow the order of creation, so
// the third page gets 3.
TEST_F(PageTest, ConstructionFromTheIncomingLink)
{
    CPage* home = MakeSite("http://example.com/");
    EXPECT_EQ(home->GetFlags(), PageFlag::Initial);
    EXPECT_EQ(home->GetStatus(), kStatusUnvisited);
    EXPECT_EQ(home->m_depth, 1);
    EXPECT_EQ(home->m_link->m_type, CLink::typePage);
    EXPECT_EQ(home->m_link->m_target, home);
    EXPECT_EQ(home->m_baseLink->m_type, CLink::typeBase);
    EXPECT_EQ(home->m_id, 1);

    CPage* frame = AddPage(home, "frame.html", CLink::typeFrame);
    EXPECT_EQ(frame->m_depth, home->m_depth);
    EXPECT_EQ(frame->m_link->m_type, CLink::typeFrame);
    CPage* linked = AddPage(home, "next.html", CLink::typeCanonical);
    EXPECT_EQ(linked->m_depth, home->m_depth + 1);
    EXPECT_EQ(linked->m_link->m_type, CLink::typePage);
    EXPECT_EQ(linked->m_id, 3);
    EXPECT_EQ(linked->GetMinLinkInDepth(), home->m_depth);

    CPage* user = AddPage(home, "", CLink::typeUserPage);
    EXPECT_EQ(user->GetStatus(), kStatusUserPage);
    EXPECT_EQ(user->GetStatusText(), "User created page");
}

TEST_F(PageTest, FlagsDownloadStateAndLinkCounts)
{
    CPage* home = MakeSite("http://example.com/");
    home->SetFlags(PageFlag::Visited | PageFlag::Hidden, true);
    home->SetFlags(PageFlag::Expanded, false);
    EXPECT_TRUE(home->TestFlag(PageFlag::Hidden | PageFlag::Reexamine));
    EXPECT_FALSE(home->TestFlag(PageFlag::Expanded));
    // SetFlags changes just the given bits, so Initial is still part of the result. The mask
    // covers the case that Initial itself contains Expanded.
    EXPECT_EQ(home->GetFlags(),
              (PageFlag::Initial | PageFlag::Visited | PageFlag::Hidden) & ~PageFlag::Expanded);

    home->m_localFile = L"/tmp/cache";
    home->SetDownloadState(DownloadState::Done);
    EXPECT_EQ(home->m_localFile, L"/tmp/cache");
    // Going back to None drops the cached file name, so a page without a download does not point
    // at an old file; Done keeps it.
    home->SetDownloadState(DownloadState::None);
    EXPECT_TRUE(home->m_localFile.empty());

    AddPage(home, "a.html");
    AddPage(home, "a.html");
    AddPage(home, "http://other.org/");
    EXPECT_EQ(home->CountLinksOut(CLink::typeLink), 3);
    EXPECT_EQ(home->CountLinksOut(CLink::typeLink, CLink::destOnSite), 2);
    EXPECT_EQ(home->CountLinksOut(CLink::typeFrame), 0);
}

TEST_F(PageTest, HeadersKeepACharsetOfHigherPriority)
{
    CPage* home = MakeSite("http://example.com/");
    // The second argument is a priority. The response brings no charset, so windows-1252 at 3
    // survives while status and type are taken over; utf-8 at 4 then beats 3.
    home->m_headers.SetCharset("windows-1252", 3);
    CPageHeaders response;
    response.SetStatus(200);
    response.m_mimeType = "text/html";
    home->SetHeaders(response);
    EXPECT_EQ(home->GetStatus(), 200);
    EXPECT_EQ(home->m_headers.m_mimeType, "text/html");
    EXPECT_EQ(home->GetCharset(), "windows-1252");

    response.SetCharset("utf-8", 4);
    home->SetHeaders(response);
    EXPECT_EQ(home->GetCharset(), "utf-8");
}

// One row of the status table: a page starts with before and textBefore, SetStatus gets status,
// and after and text must come out. startSite false puts the page on a second site.
struct StatusCase
{
    const char* name;
    bool allSites;
    bool startSite;
    int32_t before;
    const char* textBefore;
    int32_t status;
    int32_t after;
    const char* text;
};

// In these rows 1002 replaces a 200 when the scope is AllSites and the page is on the start site;
// with another scope, another site or an earlier 404 the old status stays. Setting 404 again keeps
// the text Gone, and the referrer line follows it.
TEST_F(PageTest, SetStatusTexts)
{
    const StatusCase cases[] = {
        {"timed out", false, true, 1000, "", 900, 900, "Timed Out"},
        {"unvisited", false, true, 200, "", 1000, 1000, "Unvisited"},
        {"not found", false, true, 1000, "", 404, 404, "Not Found\nLinked from: http://example.com/"},
        {"not found keeps text", false, true, 404, "Gone", 404, 404,
         "Gone\nLinked from: http://example.com/"},
        {"unknown type", false, true, 200, "", 415, 415, "Unknown File Type"},
        {"ok has no text", false, true, 1000, "", 200, 200, ""},
        {"server error", false, true, 1000, "", 503, 503, "Server Unavailable"},
        {"html error start-site scope", false, true, 200, "", 1002, 200, ""},
        {"html error all sites", true, true, 200, "", 1002, 1002, "HTML Error"},
        {"html error other site", true, false, 200, "", 1002, 200, ""},
        {"html error keeps 404", true, true, 404, "", 1002, 404,
         "Not Found\nLinked from: http://example.com/"},
    };
    for (const StatusCase& c : cases)
    {
        g_theWeb.Clear();
        CPage* home = MakeSite("http://example.com/");
        CPage* page = AddPage(home, "p.html");
        if (!c.startSite)
        {
            // The link goes into home's list first, so home owns it, and the reference stays
            // usable for making both the site and its page.
            CLink& other = *home->m_linksOut.push_back(
                std::make_unique<CLink>(home, "http://other.org/", CLink::typeLink));
            page = g_theWeb.AddSite(other)->AddPage(other);
        }
        g_theWeb.m_scope = c.allSites ? CrawlScope::AllSites : CrawlScope::StartSite;
        page->m_headers.m_status = c.before;
        page->m_headers.m_statusText = c.textBefore;
        page->SetStatus(c.status);
        EXPECT_EQ(page->GetStatus(), c.after) << c.name;
        EXPECT_EQ(page->GetStatusText(), c.text) << c.name;
        if (c.after != 200)
        {
            EXPECT_EQ(page->Title(), page->GetStatusText().substr(0, page->Title().size())) << c.name;
            EXPECT_FALSE(page->ShortTitle().empty()) << c.name;
        }
    }
}

TEST_F(PageTest, NotFoundWithoutReferrerNamesNone)
{
    CPage* home = MakeSite("http://example.com/");
    home->SetStatus(404);
    EXPECT_EQ(home->GetStatusText(), "Not Found\nLinked from: ");
    EXPECT_EQ(home->Title(), "Not Found");
}

// Two pages match when both statuses count as success and either the content hashes or the text
// hashes are equal. An empty hash means not hashed and does not match another empty one. In the
// row "same text" the contents h1 and h2 differ, but equal text hashes still give true.
TEST_F(PageTest, HasSameContent)
{
    struct ContentCase
    {
        const char* name;
        int32_t statusA, statusB;
        std::vector<uint8_t> contentA, contentB, textA, textB;
        bool same;
    };
    const std::vector<uint8_t> h1 = {1, 2, 3, 4, 5, 6, 7, 8}, h2 = {8, 7, 6, 5, 4, 3, 2, 1};
    const ContentCase cases[] = {
        {"never hashed", 200, 200, {}, {}, {}, {}, false},
        {"same content", 200, 200, h1, h1, {}, {}, true},
        {"other content", 200, 200, h1, h2, {}, {}, false},
        {"one hashed", 200, 200, h1, {}, {}, {}, false},
        {"same text", 200, 200, h1, h2, h2, h2, true},
        {"other text", 200, 200, h1, h2, h1, h2, false},
        {"both failed", 404, 500, h1, h1, h1, h1, false},
        {"one failed", 200, 404, h1, h1, {}, {}, false},
        {"redirects and unvisited succeed", 301, 1000, h1, h1, {}, {}, true},
    };
    CPage* a = MakeSite("http://example.com/");
    CPage* b = AddPage(a, "b.html");
    for (const ContentCase& c : cases)
    {
        a->m_headers.m_status = c.statusA;
        b->m_headers.m_status = c.statusB;
        a->m_contentHash = c.contentA;
        b->m_contentHash = c.contentB;
        a->m_textHash = c.textA;
        b->m_textHash = c.textB;
        EXPECT_EQ(a->HasSameContent(*b), c.same) << c.name;
    }
}

TEST_F(PageTest, HashingTheLocalFile)
{
    // With the last argument true, white space is skipped, so the five bytes hash like abc.
    EXPECT_EQ(HashBytes(HashInit(), "a b\tc", 5, true), HashBytes(HashInit(), "abc", 3, false));
    // Bytes are added as signed values: 0xFF counts as -1, giving 5381 * 33 - 1 = 177572, where an
    // unsigned byte would give 177828.
    EXPECT_EQ(HashBytes(HashInit(), "\xff", 1, false), 5381u * 33 - 1);
    std::vector<uint8_t> blob;
    SetHashBlob(0x0102030405060708ull, blob);
    EXPECT_EQ(blob, (std::vector<uint8_t>{8, 7, 6, 5, 4, 3, 2, 1}));

    TestHome home;
    const auto path = home.Root() / "cache.bin";
    std::string body(3000, 'x');
    body[1500] = '\n';
    // Binary mode keeps the newline a single byte, and the temporary stream closes at the end of
    // this statement, so the file is complete before it is hashed.
    std::ofstream(path, std::ios::binary) << body;
    CPage* page = MakeSite("http://example.com/");
    EXPECT_FALSE(page->HasContentHash());
    page->m_localFile = Utf8ToOs(path.string());
    page->HashLocalFile();
    std::vector<uint8_t> expected;
    SetHashBlob(HashBytes(HashInit(), body.data(), body.size(), false), expected);
    EXPECT_EQ(page->m_contentHash, expected);

    page->m_localFile = L"/nonexistent/cache";
    page->HashLocalFile();
    // A file that cannot be opened gives the start value of the hash, as zero bytes would, and
    // this overwrites the hash of the earlier file.
    SetHashBlob(HashInit(), expected);
    EXPECT_EQ(page->m_contentHash, expected);
}

// Short addresses are relative to the folder of the start page, here /docs/. The folder is
// compared without regard to case and itself appears as ../ with or without its slash. A page on
// another host climbs out of both folder and host.
TEST_F(PageTest, ShortUrls)
{
    struct ShortCase
    {
        const char* page;
        const char* shortUrl;
    };
    const ShortCase cases[] = {
        {"http://example.com/docs/a.html", "a.html"},
        {"http://example.com/DOCS/sub/b.html", "sub/b.html"},
        {"http://example.com/docs/", "../"},
        {"http://example.com/docs", "../"},
        {"http://example.com/top.html", "../top.html"},
        {"http://example.com/other/c.html", "../other/c.html"},
    };
    CPage* home = MakeSite("http://example.com/docs/index.html");
    for (const ShortCase& c : cases)
    {
        CPage* page = AddPage(home, c.page);
        EXPECT_EQ(page->GetShortUrl(), c.shortUrl) << c.page;
    }
    CPage* away = AddPage(home, "http://other.org/x.html");
    EXPECT_EQ(away->GetShortUrl(), "../../other.org/x.html");

    CPage loose;
    EXPECT_EQ(loose.GetShortUrl(), "");
}

TEST_F(PageTest, MetaReferrerAndDataXml)
{
    CPage* home = MakeSite("http://example.com/");
    CPage* page = AddPage(home, "p.html#frag");
    page->SetMeta("description", "one");
    page->SetMeta("Keywords", "k");
    page->SetMeta("description", "two");
    ASSERT_NE(page->GetMeta("description"), nullptr);
    EXPECT_EQ(*page->GetMeta("description"), "two");
    EXPECT_EQ(page->GetMeta("author"), nullptr);
    ASSERT_EQ(page->m_meta.size(), 2u);
    // Setting description again replaced its value, so two entries remain. Keywords comes first
    // because capital K (0x4B) is below small d (0x64).
    EXPECT_EQ(*page->m_meta.begin()->first, "Keywords");

    EXPECT_STREQ(page->GetReferrerUrl(), "http://example.com/");
    EXPECT_EQ(home->GetReferrerUrl(), nullptr);
    EXPECT_TRUE(page->IsOnCurrentSite());

    CXmlDoc document;
    EXPECT_FALSE(page->GetDataXml(document).GetName().size());
    page->m_dataXml = "<data><cols/></data>";
    EXPECT_EQ(page->GetDataXml(document).GetName(), "data");
}

TEST_F(PageTest, LinksOutAreCountedInMemoryAndObjects)
{
    CPage* home = MakeSite("http://example.com/");
    const int64_t before = home->GetMemorySize();
    AddPage(home, "a.html");
    EXPECT_EQ(home->GetMemorySize() - before, CLink::GetMemorySize() + 32);
    EXPECT_EQ(home->CountObjects(), 5);
}

TEST_F(PageTest, ScriptLinksBecomeLinksOut)
{
    // The closing slash makes dir a folder, so next.html resolves to an address inside it.
    CPage* home = MakeSite("http://example.com/dir/");
    home->AddScriptLink("next.html", CLink::typeLink);
    ASSERT_EQ(home->GetLinksOut().size(), 1u);
    EXPECT_EQ(home->GetLinksOut()[0]->Url(), "http://example.com/dir/next.html");
    EXPECT_EQ(home->GetLogAddress(), "http://example.com/dir/");
}
} // namespace
