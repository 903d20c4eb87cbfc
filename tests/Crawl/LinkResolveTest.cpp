/*
 * Turns address text as found in a page into a link and checks the resolved address, the raw text,
 * the scheme, the destination class and the alias. Most tests construct a CLink from a page, a
 * text and a type, and compare its fields with a table. The alias tests replace the global header
 * request with a table of answers and count the requests. Their results also depend on shared
 * state: the ignored parameter names, the traverse mode and each site's alias state, which
 * remembers the outcome of the first comparison.
 */
#include "Crawl/LinkResolve.h"
#include "Crawl/CrawlTestSupport.h"
#include "Crawl/Site.h"
#include "Support/TestHome.h"

#include <filesystem>

namespace
{
using LinkResolveTest = CrawlFixture;

TEST_F(LinkResolveTest, AddressesOnAPage)
{
    // The page lies in /dir/, so a relative text such as other.html must resolve into that folder
    // and not into the root.
    CPage* page = MakeSite("http://example.com/dir/page.html");
    struct ResolveCase
    {
        const char* text;
        int type;
        const char* url;
        const char* raw;
        int scheme;
    };
    const ResolveCase cases[] = {
        {" \t\r\nother.html", CLink::typeLink, "http://example.com/dir/other.html", "other.html",
         CLink::schemeHttp},
        {"./other.html", CLink::typeLink, "http://example.com/dir/other.html", "./other.html",
         CLink::schemeHttp},
        {".\\x.html", CLink::typeLink, "http://example.com/dir/x.html", ".\\x.html", CLink::schemeHttp},
        {"\"q.html\"", CLink::typeLink, "http://example.com/dir/q.html", "\"q.html\"", CLink::schemeHttp},
        {"\"q.html", CLink::typeLink, "http://example.com/dir/q.html", "\"q.html", CLink::schemeHttp},
        {"#top", CLink::typeLink, "http://example.com/dir/page.html", "#top", CLink::schemeHttp},
        {"#/route", CLink::typeLink, "http://example.com/dir/page.html#/route", "#/route", CLink::schemeHttp},
        {"go.cgi#x", CLink::typeFormAction, "http://example.com/dir/go.cgi#x", "go.cgi#x", CLink::schemeHttp},
        {"data:text/plain,a b", CLink::typeLink, "data:text/plain,a b", "data:text/plain,a b",
         CLink::schemeData},
        {"mailto:me@example.com", CLink::typeLink, "mailto:me@example.com", "mailto:me@example.com",
         CLink::schemeMailto},
        {"ftp://f.org/x", CLink::typeLink, "ftp://f.org/x", "ftp://f.org/x", CLink::schemeFtp},
        {"javascript:go()", CLink::typeLink, "javascript:go()", "javascript:go()", CLink::schemeJavascript},
        {"upload:thing", CLink::typeLink, "upload:thing", "upload:thing", CLink::schemeUpload},
        {"gopher://g.org/", CLink::typeLink, "gopher://g.org/", "gopher://g.org/", CLink::schemeOther},
        {" /a*b", CLink::typeBlock, " /a*b", " /a*b", CLink::schemeOther},
        {"", CLink::typeUserPage, "", "", CLink::schemeOther},
        {"http://[bad/", CLink::typeLink, "http://[bad/", "http://[bad/", CLink::schemeHttp},
    };
    for (const ResolveCase& c : cases)
    {
        const CLink link(page, c.text, c.type);
        EXPECT_EQ(link.Url(), c.url) << c.text;
        EXPECT_EQ(link.RawUrl(), c.raw) << c.text;
        EXPECT_EQ(link.m_scheme, c.scheme) << c.text;
        EXPECT_EQ(link.m_depth, page->m_depth) << c.text;
        EXPECT_EQ(link.m_flags, CLink::flagExists) << c.text;
    }
}

TEST_F(LinkResolveTest, AddressesWithoutAPage)
{
    // With no source page there is no base to resolve against, so the text stays as it is and gets
    // neither a web scheme nor a destination.
    const CLink relative(nullptr, "dir/page.html", CLink::typeLink);
    EXPECT_EQ(relative.Url(), "dir/page.html");
    EXPECT_EQ(relative.m_scheme, CLink::schemeOther);
    EXPECT_EQ(relative.m_dest, CLink::destNone);

    // An allow entry is normalised like a link: scheme and host become lower case and /a/../b
    // shrinks to /b. Unlike a link without a source page, it is not taken for a home address.
    const CLink allow(nullptr, "HTTP://Example.com/a/../b", CLink::typeAllow);
    EXPECT_EQ(allow.Url(), "http://example.com/b");
    EXPECT_EQ(allow.m_dest, CLink::destNone);

    // A web link without a source page counts as a start address, hence the home destination and
    // depth 0. The empty path becomes a single slash.
    const CLink start(nullptr, "http://example.com", CLink::typeLink);
    EXPECT_EQ(start.Url(), "http://example.com/");
    EXPECT_EQ(start.m_dest, CLink::destHome);
    EXPECT_EQ(start.m_depth, 0);
}

TEST_F(LinkResolveTest, LongAddressesAreCut)
{
    // The text has 13 + 9000 = 9013 characters. The resolved address is cut to 8191 of them, while
    // the raw address keeps its full length.
    const std::string longPath = "http://h.org/" + std::string(9000, 'a');
    const CLink link(nullptr, longPath.c_str(), CLink::typeLink);
    EXPECT_EQ(link.Url().size(), 8191u);
    EXPECT_EQ(link.RawUrl(), longPath);
}

TEST_F(LinkResolveTest, QueryParameters)
{
    g_thePrefs.m_ignoredParams.m_value = {"sid", "utm_source"};
    struct QueryCase
    {
        const char* text;
        const char* url;
    };
    // A query is left in its order until an ignored or repeated name forces it to be rebuilt.
    // Rebuilding sorts by name, keeps the first value of each name and drops parameters without an
    // equals sign: b=2&sid=9&a=1 loses sid and becomes a=1&b=2, and b=2&flag&sid=9 leaves b=2.
    // Names are compared with case, so SID is not sid. A value may hold further equals signs. If
    // nothing remains, the question mark goes too.
    const QueryCase cases[] = {
        {"http://h/p?b=2&a=1&flag", "http://h/p?b=2&a=1&flag"},
        {"http://h/p?b=2&sid=9&a=1", "http://h/p?a=1&b=2"},
        {"http://h/p?b=2&flag&sid=9", "http://h/p?b=2"},
        {"http://h/p?a=1&a=2&b=3", "http://h/p?a=1&b=3"},
        {"http://h/p?SID=1&b=2", "http://h/p?SID=1&b=2"},
        {"http://h/p?x=a=b&utm_source=n", "http://h/p?x=a=b"},
        {"http://h/p?sid=1&b=2#!view", "http://h/p?b=2#!view"},
        {"http://h/p?b=2&a=1#top", "http://h/p?b=2&a=1"},
        {"http://h/p?sid=1", "http://h/p"},
    };
    for (const QueryCase& c : cases)
    {
        const CLink link(nullptr, c.text, CLink::typeLink);
        EXPECT_EQ(link.Url(), c.url) << c.text;
    }
}

TEST_F(LinkResolveTest, AsciiAddressesResolveAsTheirWideFormWould)
{
    // An ASCII address is trimmed and resolved as UTF-8, any other through
    // wide text: an address and its percent-encoded twin end alike.
    CPage* page = MakeSite("http://example.com/dir/page.html");
    // One ignored name is outside ASCII and one is a capital Z, so the second pair below has to
    // drop Z=2 and sid=3 but keep z=1.
    g_thePrefs.m_ignoredParams.m_value = {"sid", "\xC3\xA4", "Z"};
    const std::pair<const char*, const char*> twins[] = {
        {"http://h/\xC3\xA9.html?b=2&a=1&a=9#x", "http://h/%c3%a9.html?b=2&a=1&a=9#x"},
        {"\"./\xC3\xA9?z=1&Z=2&sid=3\"", "\"./%c3%a9?z=1&Z=2&sid=3\""},
        {"\xC3\xA9/?y=1&x=3&y=2", "%c3%a9/?y=1&x=3&y=2"},
        {"go\xC3\xA9.cgi#frag", "go%c3%a9.cgi#frag"},
    };
    // The two results are compared with each other, not with a fixed text, so a change made to
    // only one of the two paths shows up here.
    for (const auto& [wide, ascii] : twins)
    {
        const CLink byWide(page, wide, CLink::typeLink);
        const CLink byAscii(page, ascii, CLink::typeLink);
        EXPECT_EQ(byWide.Url(), byAscii.Url()) << ascii;
        EXPECT_EQ(byWide.m_scheme, byAscii.m_scheme) << ascii;
    }
    // Ignored names in any script never take an ASCII parameter's place.
    const CLink mixed(page, "p?\xC3\xA4=1&b=2&b=3", CLink::typeLink);
    // The ignored first parameter goes, and of b=2 and b=3 the first value stays.
    EXPECT_EQ(mixed.Url(), "http://example.com/dir/p?b=2");
    const CLink ascii(page, "p?b=2&sid=1&a=1", CLink::typeLink);
    // The same rebuilding on the ASCII path: sid is removed and the rest is sorted by name.
    EXPECT_EQ(ascii.Url(), "http://example.com/dir/p?a=1&b=2");
}

TEST_F(LinkResolveTest, AResolvedWebAddressKeepsTheHostItsOwnParseGives)
{
    // The site of a resolved address is decided by the host its resolution
    // parsed: the same as parsing the address afresh gives.
    struct HostCase
    {
        const char* text;
        const char* base;
    };
    // The rows cover what parsing can change in a host: default and odd ports, letter case, IPv6
    // and numeric forms, percent escapes, user names, and hosts that come from the base instead of
    // the text.
    const HostCase cases[] = {
        {"HTTP://EXAMPLE.com:80/a", ""},
        {"https://Example.COM:443/", ""},
        {"x", "https://Example.COM:8443/dir/"},
        {"../up", "http://h:8080/a/b"},
        {"//Other.org:81/p", "http://h.org/"},
        {"http:rel.html", "http://h.org/dir/"},
        {"http://[2001:DB8::1]:8080/x", ""},
        {"https://[::1]/", ""},
        {"http://0x7f.1/", ""},
        {"http://1.2.3/", ""},
        {"http://user:pw@H.org:8080/", ""},
        {"http://h.org./", ""},
        {"http://%41.com/", ""},
        {"http://xn--nxasmq6b.com/", ""},
        {"http://h.org:0080/", ""},
        {"http://h.org:/", ""},
        {"http://h.org:65535/", ""},
        {"?q=1", "http://Q.org:99/p?x"},
    };
    for (const HostCase& c : cases)
    {
        CResolveBase base;
        base.baseUrl = c.base;
        const CResolvedAddress resolved = ResolveAddressText(c.text, CLink::typeLink, base);
        // This call must come straight after the resolution, with no other address parsed in
        // between, because it checks the host parts that the resolution left behind.
        const CSite::AddressParts kept = CSite::GetAddressParts(resolved.url);
        // Parsing an unrelated address here separates the two look-ups, so the next one does not
        // directly follow the resolution of the same address.
        CSite::GetAddressParts(utfstring("http://elsewhere.test/"));
        const CSite::AddressParts fresh = CSite::GetAddressParts(resolved.url);
        EXPECT_EQ(kept.hostAndPort, fresh.hostAndPort) << c.text;
        EXPECT_EQ(kept.host, fresh.host) << c.text;
        // Two empty hosts would also compare equal, so this makes sure that each row really has a
        // host.
        EXPECT_FALSE(fresh.host.empty()) << c.text;
    }
}

TEST_F(LinkResolveTest, DestinationClasses)
{
    CPage* home = MakeSite("http://example.com/");
    CPage* page = AddPage(home, "dir/page.html");
    struct DestCase
    {
        const char* text;
        int type;
        int dest;
    };
    // Same-page is decided without the fragment and, on this site, without regard to case:
    // PAGE.html#x on page.html is the same page. A route such as #/route is an address of its own
    // and so merely on-site. Changing http to https on the same host does not leave the site. A
    // robots.txt link counts as on-site even on another host, and mailto has no destination
    // whatever its type.
    const DestCase cases[] = {
        {"#top", CLink::typeLink, CLink::destSamePage},
        {"page.html", CLink::typeLink, CLink::destSamePage},
        {"PAGE.html#x", CLink::typeLink, CLink::destSamePage},
        {"#/route", CLink::typeLink, CLink::destOnSite},
        {"/", CLink::typeLink, CLink::destHome},
        {"other.html", CLink::typeLink, CLink::destOnSite},
        {"other.html", CLink::typeFrame, CLink::destOnSite},
        {"http://elsewhere.org/", CLink::typeLink, CLink::destOffSite},
        {"https://example.com/", CLink::typeLink, CLink::destOnSite},
        {"mailto:me@example.com", CLink::typeLink, CLink::destNone},
        // Resources are crawled, so they are placed like pages.
        {"pic.png", CLink::typeImage, CLink::destOnSite},
        {"s.css", CLink::typeStyleSheet, CLink::destOnSite},
        {"http://elsewhere.org/pic.png", CLink::typeImage, CLink::destOffSite},
        {"mailto:me@example.com", CLink::typeSpecial, CLink::destNone},
        {"c.html", CLink::typeCanonical, CLink::destOnSite},
        {"http://elsewhere.org/robots.txt", CLink::typeRobotsTxt, CLink::destOnSite},
    };
    for (const DestCase& c : cases)
    {
        const CLink link(page, c.text, c.type);
        EXPECT_EQ(link.m_dest, c.dest) << c.text << " type " << c.type;
    }
}

TEST_F(LinkResolveTest, LinksOnAnOffSiteHomeAreOffSite)
{
    CPage* home = MakeSite("http://example.com/");
    // The home link's destination affects links found later: other.html has the same host, yet it
    // is placed off-site because the home itself is.
    home->m_site->GetHomeLink()->m_dest = CLink::destOffSite;
    const CLink link(home, "other.html", CLink::typeLink);
    EXPECT_EQ(link.m_dest, CLink::destOffSite);
}

TEST_F(LinkResolveTest, LocalFiles)
{
    TestHome home;
    const std::filesystem::path folder = home.Root() / "site";
    std::filesystem::create_directories(folder);
    // The slash is added by hand because the path text has none at its end. The resolved address
    // and the local path are both expected to keep it.
    const std::string folderText = folder.string() + "/";
    // An unknown type is settled by the text: an existing local path becomes a file link here, and
    // the web address at the end of this test becomes an ordinary link.
    const CLink unknown(nullptr, folderText.c_str(), CLink::typeUnknown);
    EXPECT_EQ(unknown.m_type, CLink::typeFile);
    EXPECT_EQ(unknown.m_scheme, CLink::schemeFile);
    EXPECT_TRUE(unknown.HasFlag(CLink::flagExists));
    ASSERT_FALSE(unknown.Url().empty());
    EXPECT_EQ(unknown.Url().rfind("file://", 0), 0u);
    EXPECT_EQ(unknown.Url().back(), '/');
    EXPECT_EQ(unknown.RawUrl(), folderText);
    // The local path is compared with the canonical folder, since the test's root may be reached
    // through a symbolic link. The raw address keeps the spelling that was passed in.
    EXPECT_EQ(unknown.GetLocalPath(), std::filesystem::canonical(folder).string() + "/");

    const std::string missing = (folder / "missing.html").string();
    // A missing file still gets the file scheme, but no address and no exists flag, so callers
    // have to check the flag before using the address.
    const CLink gone(nullptr, missing.c_str(), CLink::typeFile);
    EXPECT_FALSE(gone.HasFlag(CLink::flagExists));
    EXPECT_EQ(gone.Url(), "");
    EXPECT_EQ(gone.m_scheme, CLink::schemeFile);

    const CLink empty(nullptr, "", CLink::typeFile);
    EXPECT_FALSE(empty.HasFlag(CLink::flagExists));

    const CLink notLocal(nullptr, "http://example.com/x", CLink::typeUnknown);
    EXPECT_EQ(notLocal.m_type, CLink::typeLink);
    EXPECT_EQ(notLocal.m_scheme, CLink::schemeHttp);
}

// Header requests answered from a table, counted.
struct FakeServer
{
    struct Answer
    {
        int32_t status;
        int64_t length;
        const char* etag;
    };
    // Static because Request is a static function with no object to reach. The contents therefore
    // outlive a test, and the fixture clears them in SetUp.
    static inline std::map<utfstring, Answer> answers;
    static inline std::vector<utfstring> requests;

    static CPageHeaders Request(const utfstring& url)
    {
        requests.push_back(url);
        CPageHeaders headers;
        const auto found = answers.find(url);
        // An address without an entry answers 904, a failed request, so a forgotten entry can't
        // produce an alias by accident.
        const Answer answer = found == answers.end() ? Answer{904, 0, ""} : found->second;
        headers.SetStatus(answer.status);
        headers.m_contentLength = answer.length;
        headers.m_etag = answer.etag;
        return headers;
    }
};

// Routes alias header requests to FakeServer for the length of one test. The hook is a global, so
// the previous value is saved in SetUp and put back in TearDown; otherwise later tests would go on
// getting answers from the table.
class AliasTest : public CrawlFixture
{
protected:
    void SetUp() override
    {
        CrawlFixture::SetUp();
        FakeServer::answers.clear();
        FakeServer::requests.clear();
        m_saved = g_aliasHeaderRequest;
        g_aliasHeaderRequest = &FakeServer::Request;
        m_home = MakeSite("http://example.com/");
        // New links are probed for aliases only while the web is being traversed or an import
        // runs; in idle mode the tests below would see no requests.
        g_theWeb.m_traverseMode = TraverseMode::NewCrawl;
    }
    void TearDown() override
    {
        g_aliasHeaderRequest = m_saved;
        CrawlFixture::TearDown();
    }

    AliasHeaderRequest m_saved = nullptr;
    CPage* m_home = nullptr;
};

TEST_F(AliasTest, AgreeingIndexPageMakesTheSiteAlias)
{
    FakeServer::answers["http://example.com/a/"] = {200, 120, "\"x\""};
    FakeServer::answers["http://example.com/a/index.html"] = {200, 120, "\"x\""};
    // The folder is asked first, then the index page. Status, length and ETag agree, so the folder
    // becomes the alias and the site's state goes to 1.
    const CLink first(m_home, "a/index.html", CLink::typeLink);
    EXPECT_EQ(first.AliasUrl(), "http://example.com/a/");
    EXPECT_EQ((FakeServer::requests),
              (std::vector<utfstring>{"http://example.com/a/", "http://example.com/a/index.html"}));
    EXPECT_EQ(m_home->m_site->m_aliasState.load(), 1);

    // With the state at 1 the site is trusted to treat folders and index pages alike, so the alias
    // comes from the address alone and the count stays at 2.
    const CLink second(m_home, "b/Default.aspx", CLink::typeLink);
    EXPECT_EQ(second.AliasUrl(), "http://example.com/b/");
    EXPECT_EQ(FakeServer::requests.size(), 2u);

    // A last segment without an extension also counts as a possible folder: docs gets the alias
    // docs/.
    const CLink extensionless(m_home, "docs", CLink::typeLink);
    EXPECT_EQ(extensionless.AliasUrl(), "http://example.com/docs/");
}

TEST_F(AliasTest, DisagreeingAnswersStopFurtherComparisons)
{
    // There are no ETags to compare, so the lengths decide: 100 against 120 means two different
    // pages.
    FakeServer::answers["http://example.com/a/"] = {200, 100, ""};
    FakeServer::answers["http://example.com/a/index.html"] = {200, 120, ""};
    const CLink first(m_home, "a/index.html", CLink::typeLink);
    EXPECT_EQ(first.AliasUrl(), "");
    EXPECT_EQ(m_home->m_site->m_aliasState.load(), 2);
    // State 2 is final for the site until something resets it. This index page gets no alias and
    // causes no request.
    const CLink second(m_home, "b/index.html", CLink::typeLink);
    EXPECT_EQ(second.AliasUrl(), "");
    EXPECT_EQ(FakeServer::requests.size(), 2u);
}

TEST_F(AliasTest, Comparisons)
{
    struct CompareCase
    {
        const char* name;
        FakeServer::Answer folder;
        FakeServer::Answer index;
        bool alias;
    };
    // Agreement alone is not enough. Two equal 302 answers give no alias, and a differing ETag
    // outweighs equal status and length.
    const CompareCase cases[] = {
        {"same", {200, 5, "e"}, {200, 5, "e"}, true},
        {"other etag", {200, 5, "e"}, {200, 5, "f"}, false},
        {"other status", {404, 5, ""}, {200, 5, ""}, false},
        {"redirecting index", {302, 0, ""}, {302, 0, ""}, false},
        // Failed requests say nothing about the pages: two missing pages or
        // two time-outs answer alike without being one page.
        {"both missing", {404, 0, ""}, {404, 0, ""}, false},
        {"both time out", {904, 0, ""}, {904, 0, ""}, false},
        {"both refused", {500, 120, ""}, {500, 120, ""}, false},
    };
    for (const CompareCase& c : cases)
    {
        // Without this reset the first row would set the state to 1, and the later rows would get
        // their alias without any comparison.
        m_home->m_site->m_aliasState = 0;
        FakeServer::answers["http://example.com/c/"] = c.folder;
        FakeServer::answers["http://example.com/c/index.php"] = c.index;
        const CLink link(m_home, "c/index.php", CLink::typeLink);
        EXPECT_EQ(!link.AliasUrl().empty(), c.alias) << c.name;
    }
}

TEST_F(AliasTest, NoRequestsForQueriesImagesOtherSitesAndIdleWebs)
{
    // Each text fails a different condition: a query, a scheme other than http, a foreign host,
    // and a file name that is not an index page.
    const char* const texts[] = {"a/index.html?x=1", "mailto:a@example.com", "http://other.org/a/index.html",
                                 "page.html"};
    for (const char* text : texts)
    {
        const CLink link(m_home, text, CLink::typeLink);
        EXPECT_EQ(link.AliasUrl(), "") << text;
    }
    const CLink image(m_home, "img/index.html", CLink::typeImage);
    g_theWeb.m_traverseMode = TraverseMode::Idle;
    const CLink idle(m_home, "d/index.html", CLink::typeLink);
    EXPECT_TRUE(FakeServer::requests.empty());

    // The traverse mode is still idle, so the import flag alone allows the probe. The same address
    // made no request just above and left the site undecided, so both the folder and the index
    // page are asked now.
    g_theWeb.m_importInProgress = true;
    const CLink imported(m_home, "d/index.html", CLink::typeLink);
    EXPECT_EQ(FakeServer::requests.size(), 2u);
}

TEST_F(AliasTest, KnownAddressesTakeTheIndexedLinksAddresses)
{
    CLink* indexed = m_home->m_link.get();
    // The alias is set before IndexLink, because the index enters a link under its alias as well
    // as its address.
    CLink::SetPooled(indexed->m_aliasUrl, "http://example.com/index.html");
    g_theWeb.IndexLink(indexed);
    const CLink link(m_home, "index.html", CLink::typeLink);
    EXPECT_EQ(link.m_url, indexed->m_url);
    EXPECT_EQ(link.m_aliasUrl, indexed->m_aliasUrl);
    EXPECT_TRUE(FakeServer::requests.empty());
}
} // namespace
