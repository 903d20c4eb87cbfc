/*
 * Checks how links are compared, indexed, classified, split into parts and copied, and how the
 * text helpers behind them behave. Links with and without a source page appear side by side,
 * because the source page's site decides whether letter case matters in comparisons and index
 * keys. The index tests also fix the order in which links and pages may be destroyed. Global
 * state, such as the crawl scope and the application state, is changed along the way.
 */
#include "Crawl/CrawlTestSupport.h"
#include "Crawl/LinkText.h"
#include "Platform/AppHost.h"

namespace
{
using LinkTest = CrawlFixture;

// The type applies to the first link only; the second is built with the helper's default type.
struct SameCase
{
    const char* name;
    const char* a;
    const char* b;
    int aType;
    bool same;
};

TEST_F(LinkTest, IsSameUrlTable)
{
    // One final slash is ignored, two are not. Fragments are ignored too, unless they are script
    // routes or belong to a form action: a/#x equals a, but a#!x does not. Scheme differences
    // always count, and without a source page letter case does not.
    const SameCase cases[] = {
        {"identical", "http://h/a", "http://h/a", CLink::typeLink, true},
        {"one final slash", "http://h/a", "http://h/a/", CLink::typeLink, true},
        {"two final slashes", "http://h/a", "http://h/a//", CLink::typeLink, false},
        {"other fragments", "http://h/a#x", "http://h/a#y", CLink::typeLink, true},
        {"fragment and slash", "http://h/a/#x", "http://h/a", CLink::typeLink, true},
        {"script routes", "http://h/a#/x", "http://h/a#/y", CLink::typeLink, false},
        {"bang route", "http://h/a#!x", "http://h/a", CLink::typeLink, false},
        {"form action fragment", "http://h/a#x", "http://h/a", CLink::typeFormAction, false},
        {"http and https", "http://h/a", "https://h/a", CLink::typeLink, false},
        {"http and ftp", "http://h/a", "ftp://h/a", CLink::typeLink, false},
        {"case without source", "http://h/A", "http://h/a", CLink::typeLink, true},
        {"prefix only", "http://h/ab", "http://h/a", CLink::typeLink, false},
    };
    for (const SameCase& c : cases)
    {
        const auto a = RawLink(c.a, c.aType);
        const auto b = RawLink(c.b);
        EXPECT_EQ(a->IsSameUrl(*b), c.same) << c.name;
    }
}

TEST_F(LinkTest, IsSameUrlUsesAliasesAndOnlyTheFirstLinksRawAddress)
{
    const auto a = RawLink("http://h/b", CLink::typeLink, "http://h/a");
    const auto b = RawLink("http://h/a");
    // The first link's raw address matches the second link's address. The reverse call fails
    // because the argument's raw address is not looked at, so the comparison is not symmetric and
    // the order of the operands matters.
    EXPECT_TRUE(a->IsSameUrl(*b));
    EXPECT_FALSE(b->IsSameUrl(*a));

    const auto folder = RawLink("http://h/dir/index.html", CLink::typeLink, "", "http://h/dir/");
    const auto plain = RawLink("http://h/dir/");
    EXPECT_TRUE(folder->IsSameUrl(*plain));
    EXPECT_TRUE(plain->IsSameUrl(*folder));
    // This alias has no final slash while the folder's has one; the slash rule holds between
    // aliases as well.
    const auto otherAlias = RawLink("http://h/x", CLink::typeLink, "", "http://h/dir");
    EXPECT_TRUE(folder->IsSameUrl(*otherAlias)); // the two aliases agree
}

TEST_F(LinkTest, CaseRuleFollowsTheSourceSite)
{
    CPage* home = MakeSite("http://example.com/");
    const CLink onPage(home, "http://example.com/Page.html", CLink::typeLink);
    const auto lower = RawLink("http://example.com/page.html");
    EXPECT_TRUE(onPage.IsSameUrl(*lower));
    EXPECT_TRUE(onPage.IgnoresCase());

    // The link was made before this change and still follows it, so the rule is read from the site
    // at each call and not stored in the link.
    home->m_site->m_ignoreCase = false;
    EXPECT_FALSE(onPage.IsSameUrl(*lower));
    EXPECT_FALSE(onPage.IgnoresCase());
    // Without a source page the home site decides for its own addresses only.
    const auto onHome = RawLink("http://example.com/X");
    EXPECT_FALSE(onHome->IgnoresCase());
    const auto elsewhere = RawLink("http://other.org/X");
    // An address on another host is outside the home site's rule and falls back to ignoring case.
    EXPECT_TRUE(elsewhere->IgnoresCase());
}

TEST_F(LinkTest, IndexKeys)
{
    struct KeyCase
    {
        const char* address;
        const char* key;
        // Nothing to lower or parse: the key is the address itself.
        bool asIs = false;
    };
    // Lowering covers percent escapes too, so %7E becomes %7e, and characters that need escaping
    // are escaped first: a blank turns into %20. Text that is no address keeps its stray percent
    // sign.
    const KeyCase cases[] = {
        {"http://Example.com/A.html", "http://example.com/a.html"},
        {"http://h/a b", "http://h/a%20b"},
        {"http://h/%7Euser", "http://h/%7euser"},
        {"http://h/caf\xc3\xa9", "http://h/caf%c3%a9"},
        {"no scheme %", "no scheme %"},
        {"http://h/lower.html", "http://h/lower.html", true},
    };
    const auto link = RawLink("http://h/");
    for (const KeyCase& c : cases)
    {
        EXPECT_EQ(link->GetIndexKey(c.address), c.key) << c.address;
        utfstring made;
        const std::string_view address = c.address;
        // The returned view points either into the address or into the buffer passed in, so both
        // must outlive the key.
        const std::string_view key = link->IndexKey(address, made);
        EXPECT_EQ(key, c.key) << c.address;
        // Compares pointers, not text: an address that needs no change must come back without a
        // copy.
        EXPECT_EQ(key.data() == address.data(), c.asIs) << c.address;
    }

    CPage* home = MakeSite("http://example.com/");
    home->m_site->m_ignoreCase = false;
    const CLink onPage(home, "http://example.com/A.html", CLink::typeLink);
    EXPECT_EQ(onPage.GetIndexKey(onPage.Url()), "http://example.com/A.html");
    utfstring made;
    // On a site that keeps case even a capital letter needs no lowering, so the key is the link's
    // own address storage.
    EXPECT_EQ(onPage.IndexKey(onPage.Url(), made).data(), onPage.Url().data()) << "a site that keeps case";
}

TEST_F(LinkTest, IndexFindsByAddressOrAliasAndDestructorUnindexes)
{
    // The application state is global, so it is saved here and put back at the end; later tests
    // would otherwise start out idle.
    const int32_t state = AppGetState();
    AppSetStateIdle();
    auto link = RawLink("http://h/dir/index.html", CLink::typeLink, "", "http://h/dir/");
    g_theWeb.IndexLink(link.get());
    EXPECT_EQ(g_theWeb.FindLink(*RawLink("http://h/dir/")), link.get());
    // Found through the address entry, while the look-up before it succeeded through the alias.
    // Upper case makes no difference because neither link has a source page.
    EXPECT_EQ(g_theWeb.FindLink(*RawLink("http://H/DIR/INDEX.HTML")), link.get());
    EXPECT_EQ(g_theWeb.FindLink(*RawLink("http://h/other")), nullptr);
    link.reset();
    // A size of 0 shows that the destructor removed the entry for the alias as well as the one for
    // the address.
    EXPECT_EQ(g_theWeb.GetIndexSize(), 0u);
    CrawlerHostState = state;
}

// A document's pages are freed in their order, so a page's link may go
// after the page it was found on: while the web's index holds other links,
// a link the index never held (or held before its last clear) goes without
// a look-up that would read its source page. The sanitizer run catches a
// read of the freed page.
TEST_F(LinkTest, ALinkTheIndexDoesNotHoldGoesWithoutReadingItsSourcePage)
{
    const int32_t state = AppGetState();
    AppSetStateIdle();
    MakeSite("http://example.com/");
    auto indexed = RawLink("http://example.com/kept.html");
    g_theWeb.IndexLink(indexed.get());
    // The case needs an index that is not empty; with nothing in it, a link could go without a
    // look-up for that reason alone.
    ASSERT_GT(g_theWeb.GetIndexSize(), 0u);

    auto source = std::make_unique<CPage>();
    auto found = std::make_unique<CLink>(source.get(), "http://elsewhere.org/a.html", CLink::typeLink);
    // The page is freed before the link that still points to it. Destroying the link next must
    // therefore not touch its source.
    source.reset();
    found.reset();

    auto cleared = std::make_unique<CPage>();
    auto before = std::make_unique<CLink>(cleared.get(), "http://elsewhere.org/b.html", CLink::typeLink);
    g_theWeb.IndexLink(before.get());
    // Clearing drops the entry of a link that is still alive. Indexing the kept link again makes
    // the index non-empty before that link is destroyed, so an outdated belief that it is indexed
    // would lead to a look-up through the freed page.
    g_theWeb.ClearLinkIndex();
    g_theWeb.IndexLink(indexed.get());
    cleared.reset();
    before.reset();

    // Neither destruction may disturb the entry of the link that is still indexed.
    EXPECT_EQ(g_theWeb.FindLink(*RawLink("http://example.com/kept.html")), indexed.get());
    indexed.reset();
    EXPECT_EQ(g_theWeb.GetIndexSize(), 0u);
    CrawlerHostState = state;
}

TEST_F(LinkTest, PageAndMapLinks)
{
    struct PageCase
    {
        int type;
        int scheme;
        int dest;
        bool page;
        bool mapLink;
    };
    // Being a page depends on type and scheme: mailto, images and style sheets are none, whereas
    // an excluded or blocked link still is. Within the start site, a map link must also have a
    // suitable destination, and a link element is left out even when it is on-site.
    const PageCase cases[] = {
        {CLink::typeLink, CLink::schemeHttp, CLink::destOnSite, true, true},
        {CLink::typeLink, CLink::schemeMailto, CLink::destNone, false, false},
        {CLink::typeFrame, CLink::schemeUpload, CLink::destOnSite, true, true},
        {CLink::typeLink, CLink::schemeHttp, CLink::destExcluded, true, false},
        {CLink::typeLink, CLink::schemePage7, CLink::destBlockedBySite, true, false},
        {CLink::typeLinkElement, CLink::schemeOther, CLink::destOnSite, true, false},
        {CLink::typeImage, CLink::schemeHttp, CLink::destOnSite, false, false},
        {CLink::typeSrcDoc, CLink::schemeOther, CLink::destOnSite, true, true},
        {CLink::typeStyleSheet, CLink::schemeHttp, CLink::destOnSite, false, false},
    };
    for (const PageCase& c : cases)
    {
        CLink link;
        link.m_type = static_cast<uint8_t>(c.type);
        link.m_scheme = static_cast<uint8_t>(c.scheme);
        link.m_dest = static_cast<uint8_t>(c.dest);
        EXPECT_EQ(link.IsPage(), c.page) << c.type;
        g_theWeb.m_scope = CrawlScope::StartSite;
        EXPECT_EQ(link.IsMapLink(), c.mapLink) << c.type;
        g_theWeb.m_scope = CrawlScope::AllSites;
        // When all sites are in scope the extra conditions fall away, and a link is a map link
        // exactly if it is a page.
        EXPECT_EQ(link.IsMapLink(), c.page) << c.type;
    }
}

TEST_F(LinkTest, AddressParts)
{
    struct PartCase
    {
        const char* url;
        const char* server;
        const char* host;
        const char* path;
        const char* fileName;
        const char* extension;
    };
    // The port belongs to the server but not to the host, and the query to neither path nor file
    // name. The extension is what follows the last dot of the file name, so b.tar.gz gives gz, and
    // the dot in the folder v1.2 gives readme none.
    const PartCase cases[] = {
        {"http://h.org:8080/a/b.tar.gz?q=1", "http://h.org:8080", "h.org", "/a/b.tar.gz", "b.tar.gz", "gz"},
        {"http://h.org/v1.2/readme", "http://h.org", "h.org", "/v1.2/readme", "readme", ""},
        {"http://h.org/dir/", "http://h.org", "h.org", "/dir/", "", ""},
        {"not an address", "", "", "", "", ""},
    };
    for (const PartCase& c : cases)
    {
        const auto link = RawLink(c.url);
        EXPECT_EQ(link->GetServerUrl(), c.server) << c.url;
        EXPECT_EQ(link->GetHost(), c.host) << c.url;
        EXPECT_EQ(link->GetPath(), c.path) << c.url;
        EXPECT_EQ(link->GetFileName(), c.fileName) << c.url;
        EXPECT_EQ(link->GetExtension(), c.extension) << c.url;
    }
    // The fragment comes from the raw address, since the resolved one has none here, and it is
    // percent-decoded: Sec%20one becomes Sec one.
    const auto page = RawLink("http://h/a.html", CLink::typeLink, "b.html#Sec%20one");
    EXPECT_EQ(GetUrlFragment(*page), "Sec one");
    EXPECT_EQ(GetUrlFragment(*RawLink("http://h/a.html", CLink::typeLink, "b.html")), "");
}

TEST_F(LinkTest, CopyWithKindSharesAddressesButNotTheLabel)
{
    auto link = RawLink("http://h/a", CLink::typeLink, "a", "http://h/b");
    CLink::SetPooled(link->m_label, "Read more");
    link->m_contextHash = 77;
    link->m_position = 0x500000003ull;
    link->m_flags = CLink::flagExists | CLink::flagMenu;
    // The caller owns the copy, hence the unique_ptr.
    const std::unique_ptr<CLink> copy(CLink::CopyWithKind(*link, CLink::typePage));
    EXPECT_EQ(copy->m_type, CLink::typePage);
    EXPECT_EQ(copy->m_url, link->m_url); // one pooled entry
    EXPECT_EQ(copy->m_aliasUrl, link->m_aliasUrl);
    EXPECT_EQ(copy->Label(), "");
    EXPECT_EQ(copy->m_contextHash, 77u);
    EXPECT_EQ(copy->m_position, 0x500000003ull);
    EXPECT_EQ(copy->m_flags, link->m_flags);
    // One reference is held by the original and one by the copy; more would mean that a reference
    // leaked.
    EXPECT_EQ(SharedStringPool().GetRefCount(link->m_url), 2);
}

TEST(LinkTextTest, RoutingAndTemplateAddresses)
{
    struct RouteCase
    {
        const char* text;
        bool route;
    };
    // A route needs text after #!, or a slash somewhere after a #. So #a/b and #x#/ count, while a
    // bare #!, a plain #top and a slash with no # before it do not.
    const RouteCase cases[] = {
        {"http://h/#!a", true}, {"http://h/#!", false},  {"http://h/#a/b", true},  {"http://h/a/b", false},
        {"#/x", true},          {"http://h/#x#/", true}, {"http://h/#top", false}, {"", false},
    };
    for (const RouteCase& c : cases)
        EXPECT_EQ(IsJavaScriptRoutingUrl(c.text), c.route) << c.text;
    EXPECT_TRUE(IsJavaScriptTemplateUrl("http://h/{{id}}"));
    // Both pairs of braces have to be present, but their order is not checked.
    EXPECT_TRUE(IsJavaScriptTemplateUrl("}}x{{"));
    EXPECT_FALSE(IsJavaScriptTemplateUrl("http://h/{{id"));
}

TEST(LinkTextTest, ReplaceAllAndHashText)
{
    utfstring text = "aaa";
    // The search goes on behind the inserted text. Looking at it again would find a new match each
    // time and never end.
    EXPECT_EQ(ReplaceAll(text, "a", "aa"), 3);
    EXPECT_EQ(text, "aaaaaa");
    // An empty search text would match everywhere, so it replaces nothing and returns 0.
    EXPECT_EQ(ReplaceAll(text, "", "x"), 0);
    // Blanks, tabs and line breaks do not enter the hash, so a change of layout leaves it the
    // same.
    EXPECT_EQ(HashText("Read  more\r\n\tnow"), HashText("Readmorenow"));
    EXPECT_EQ(HashText(""), 5381u);
    // Each byte multiplies the hash by 33 and is then added: 5381 * 33 + 97 = 177670.
    EXPECT_EQ(HashText("a"), 5381u * 33 + 'a');
    // Bytes above 0x7F count as negative values.
    EXPECT_EQ(HashText("\xe9"), 5381u * 33 - 23);
    // The hash so far is the whole state, so text can be hashed in pieces with the same result.
    EXPECT_EQ(HashTextContinue(HashText("ab"), "cd"), HashText("abcd"));
}
} // namespace
