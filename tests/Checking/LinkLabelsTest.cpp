// Link labels and menus on checked pages: links of one name to different
// pages are marked (same site 0x10, another host 0x20, the same text around
// them 0x40), table cells tell their links apart by their header cells, and
// a page listed under a menu item marks the links between it and that
// item's page.
#include "CheckedPageFixture.h"
#include "Checking/AccessibleNames.h"
#include "Checking/PageCheckWatch.h"
#include "Checking/Validator.h"
#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Foundation/Xml/XmlNodeList.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace
{

class LinkLabels : public RuleCheckedPageFixture
{
protected:
    // The flags of the rules' links out of the page (the element events'
    // own anchors are left out), by address.
    static std::multimap<std::string, uint8_t> RuleLinkFlags(const CPage& page)
    {
        std::multimap<std::string, uint8_t> flags;
        for (const CLink* link : page.m_linksOut)
            if (link->m_type == CLink::typeLink && !link->HasFlag(CLink::flagIgnored))
                flags.emplace(link->Url(), link->m_flags & (CLink::flagSameLabel | CLink::flagDupeLabel |
                                                            CLink::flagDupeContext | CLink::flagMenu));
        return flags;
    }
};

constexpr uint8_t kSame = CLink::flagSameLabel;
constexpr uint8_t kOtherHost = CLink::flagDupeLabel;
constexpr uint8_t kContext = CLink::flagDupeContext;

TEST_F(LinkLabels, SameNamesToDifferentPagesAreMarked)
{
    CPage* page = MarkupPage(
        "/labels.html",
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n"
        "<html lang=\"en\"><head><title>Labels</title></head><body>\n"
        // One paragraph: the same name and the same text around both.
        "<p>Read <a href=\"a.html\">Details</a> or <a href=\"b.html\">Details</a></p>\n"
        // The first link's page again: nothing changes.
        "<div><a href=\"a.html\">Details</a></div>\n"
        // Another host.
        "<p>Our <a href=\"c.html\">Partner</a></p><div><a href=\"http://other.test/x.html\">Partner</a> "
        "site</div>\n"
        // Cells of one text under different headers.
        "<table><tr><th>Alpha</th><th>Beta</th></tr>\n"
        "<tr><td><a href=\"d.html\">More</a></td><td><a href=\"e.html\">More</a></td></tr></table>\n"
        // Cells of one text without headers.
        "<table><tr><td><a href=\"f.html\">Go</a></td><td>x</td></tr>\n"
        "<tr><td><a href=\"g.html\">Go</a></td><td>y</td></tr></table>\n"
        // Names of one link only.
        "<p><a href=\"h.html\">Alone</a> <a href=\"i.html\"><img src=\"i.png\" alt=\"\"></a></p>\n"
        // Items of one text in the sub-lists of two menu items: the parent
        // items' labels tell their contexts apart.
        "<ul><li><a href=\"m1.html\">Cats</a><ul><li><a href=\"j.html\">Overview</a></li></ul></li>\n"
        "<li><a href=\"m2.html\">Dogs</a><ul><li><a href=\"k.html\">Overview</a></li></ul></li></ul>\n"
        // The same under one parent item: one context.
        "<ul><li><a href=\"m3.html\">Birds</a><ul><li><a href=\"n.html\">Index</a></li>\n"
        "<li><a href=\"o.html\">Index</a></li></ul></li></ul>\n"
        "</body></html>\n");
    // A crawl of every site the start site links to: the other host's page
    // is a page of the crawl.
    const CrawlScope savedScope = g_theWeb.m_scope;
    g_theWeb.m_scope = CrawlScope::AllSites;
    // A watch makes the check write every link record into the copy.
    const CPageCheckWatch watch([](const CValidator&) {});
    CValidator validator;
    validator.CheckPage(page);
    g_theWeb.m_scope = savedScope;

    const std::multimap<std::string, uint8_t> flags = RuleLinkFlags(*page);
    const auto flagsOf = [&flags](const char* address)
    {
        std::string seen;
        const auto range = flags.equal_range(std::string("http://example.test/") + address);
        for (auto it = range.first; it != range.second; ++it)
            seen += std::to_string(it->second) + " ";
        return seen;
    };
    struct Case
    {
        const char* address;
        std::string flags;
    };
    const Case cases[] = {
        // The third link to a.html keeps no marks.
        {"a.html", std::to_string(kSame | kContext) + " 0 "},
        {"b.html", std::to_string(kSame | kContext) + " "},
        {"c.html", std::to_string(kOtherHost) + " "},
        {"d.html", std::to_string(kSame) + " "},
        {"e.html", std::to_string(kSame) + " "},
        {"f.html", std::to_string(kSame | kContext) + " "},
        {"g.html", std::to_string(kSame | kContext) + " "},
        {"h.html", "0 "},
        {"i.html", "0 "},
        {"j.html", std::to_string(kSame) + " "},
        {"k.html", std::to_string(kSame) + " "},
        {"n.html", std::to_string(kSame | kContext) + " "},
        {"o.html", std::to_string(kSame | kContext) + " "},
    };
    for (const Case& test : cases)
        EXPECT_EQ(flagsOf(test.address), test.flags) << test.address;
    const auto partner = flags.find("http://other.test/x.html");
    ASSERT_NE(partner, flags.end());
    EXPECT_EQ(partner->second, kOtherHost);

    // The records write 0x20 and 0x40; a page of another host is labelled
    // once, by its name.
    const CXmlDoc& copy = validator.GetDocument();
    const auto records = [&copy](const std::wstring& test)
    { return copy.SelectNodes(L"/doc/qvx-linksout/qvx-link[not(@ignored)]" + test).GetCount(); };
    EXPECT_EQ(records(L"[@dupe-link-label='1']"), 2);
    EXPECT_EQ(records(L"[@dupe-link-context='1']"), 6);
    EXPECT_EQ(copy.SelectNodes(L"//a[@qvx-href-pageid]").GetCount(), 17);
    // A link without a name gets no page id.
    EXPECT_EQ(copy.SelectNodes(L"//a[@href='i.html'][@qvx-href-pageid]").GetCount(), 0);
    // After the check only the marked links keep their label texts.
    for (const CLink* link : page->m_linksOut)
        if (!link->HasFlag(CLink::flagSameLabel) && !link->HasFlag(CLink::flagDupeLabel))
            EXPECT_TRUE(link->Label().empty()) << link->Url();
}

TEST_F(LinkLabels, NestedMenuItemsMarkTheLinksToTheirParentItem)
{
    // The parent item's page links to the menu's page.
    CPage* parent = Page("/parent.html", 200, "text/html");
    const auto add = [parent](const char* address)
    { return parent->AddLinkOut(std::make_unique<CLink>(parent, address, CLink::typeLink)); };
    const auto [toMenu, page] = add("http://example.test/menu.html");
    ASSERT_NE(page, nullptr);
    const auto [toOther, other] = add("http://example.test/other.html");
    ASSERT_NE(other, nullptr);
    page->m_headers.SetStatus(200);
    page->m_headers.m_mimeType = "text/html";
    const std::string markup = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n"
                               "<html lang=\"en\"><head><title>Menu</title></head><body>\n"
                               "<ul><li><a href=\"parent.html\">Parent</a>\n"
                               "<ul><li><a href=\"menu.html\">This page</a></li><li><a "
                               "href=\"other.html\">Other</a></li></ul></li>\n"
                               "<li><a href=\"gone.html\">Not crawled</a><ul><li><a href=\"menu.html\">Here "
                               "again</a></li></ul></li>\n"
                               "</ul></body></html>\n";
    const std::filesystem::path file = m_folder.Root() / "menu.html";
    std::ofstream(file, std::ios::binary) << markup;
    page->m_localFile = Utf8ToOs(file.string());

    CValidator validator;
    validator.CheckPage(page);
    for (const CLink* link : page->m_linksIn)
        EXPECT_EQ(link->HasFlag(CLink::flagMenu), link->m_source == parent) << link->Url();
    EXPECT_TRUE(toMenu->HasFlag(CLink::flagMenu));
    EXPECT_FALSE(toOther->HasFlag(CLink::flagMenu));
    // The menu page's own links are not menu links.
    for (const CLink* link : page->m_linksOut)
        EXPECT_FALSE(link->HasFlag(CLink::flagMenu)) << link->Url();
}

// A srcdoc frame's markup is a fragment; it is checked as the HTML document
// the frame shows, its elements at their places in the markup.
TEST_F(LinkLabels, ASrcdocFragmentIsCheckedAsADocument)
{
    struct Case
    {
        const char* markup;
        const char* paragraph;
    };
    const Case cases[] = {
        {"<p>First frame</p>", "First frame at 1:1"},
        // The mark's three bytes are columns, as on any page read as
        // ISO-8859-1.
        {"\xEF\xBB\xBF<p>After a mark</p>", "After a mark at 1:4"},
        {"Text <p>later</p>", "later at 1:6"},
        {"<!DOCTYPE html>\n<p>Own type</p>", "Own type at 2:1"},
    };
    int frame = 0;
    for (const Case& test : cases)
    {
        CPage* page =
            MarkupPage(("/frame.html#!srcdoc(" + std::to_string(++frame) + ")").c_str(), test.markup);
        page->m_link->m_type = CLink::typeSrcDoc;
        CValidator validator;
        validator.CheckPage(page);
        const CXmlNode paragraph = validator.GetDocument().SelectSingleNode(L"/doc//p");
        const std::string found = paragraph.IsEmpty() ? "nothing"
                                                      : paragraph.GetText() + " at " +
                                                            paragraph.EvalString(L"string(@qvx-line)") + ":" +
                                                            paragraph.EvalString(L"string(@qvx-col)");
        EXPECT_EQ(found, test.paragraph) << test.markup;
    }
}

// The header text of table cells, from the headers attribute or from the
// row's and column's header cells.
TEST(TableCellHeaders, CellsGetTheirHeaderCellsNames)
{
    struct Case
    {
        const char* table;
        const char* cellId;
        const char* headers; // null: no attribute
    };
    const Case cases[] = {
        {"<tr><th>A</th><th>B</th></tr><tr><td id='c'>1</td><td id='d'>2</td></tr>", "d", "B"},
        {"<thead><tr><th>A</th><th>B</th></tr></thead><tbody><tr><th>R</th><td id='c'>2</td></tr></tbody>",
         "c", "R B"},
        {"<tr><th scope='row'>A</th><th scope='col'>B</th></tr><tr><td>1</td><td id='c'>2</td></tr>", "c",
         "B"},
        {"<tr><th scope='col'>Name</th><td id='c'>x</td></tr>", "c", nullptr},
        {"<tr><th id='h1'>A</th><th id='h2'>B</th></tr><tr><td id='c' headers='h2 h1 nope'>1</td></tr>", "c",
         "B A"},
        {"<tr><th colspan='2'>Wide</th></tr><tr><td>1</td><td id='c'>2</td></tr>", "c", "Wide"},
        {"<tr><th rowspan='2'>Tall</th><td>1</td></tr><tr><td id='c'>2</td></tr>", "c", "Tall"},
        {"<tr><td>1</td><td id='c'>2</td></tr>", "c", nullptr},
        {"<tr><th>Out</th></tr><tr><td><table><tr><td id='c'>in</td></tr></table></td></tr>", "c", nullptr},
        {"<tr><th>A <abbr>b</abbr></th></tr><tr><td id='c' rowspan='0' colspan='x'>1</td></tr>", "c", "A b"},
    };
    for (const Case& test : cases)
    {
        CXmlDoc doc;
        doc.LoadXML(std::string("<doc><table>") + test.table + "</table></doc>");
        AnnotateAccessibleNames(xmlDocGetRootElement(doc.GetDoc()));
        const OsString path = L"//td[@id='" + Utf8ToOs(test.cellId) + L"']";
        const CXmlNode cell = doc.SelectSingleNode(path);
        ASSERT_FALSE(cell.IsEmpty()) << test.table;
        const CXmlNode headers = doc.SelectSingleNode(path + L"/@qvx-acc-cell-headers");
        if (test.headers)
            EXPECT_EQ(headers.GetText(), test.headers) << test.table;
        else
            EXPECT_TRUE(headers.IsEmpty()) << test.table << " gives " << headers.GetText();
    }
}

TEST(TableCellHeaders, AHugeSpanIsBounded)
{
    CXmlDoc doc;
    doc.LoadXML("<doc><table><tr><th>A</th><td colspan='99999' rowspan='65534'>x</td></tr>"
                "<tr><td id='c'>1</td></tr></table></doc>");
    AnnotateAccessibleNames(xmlDocGetRootElement(doc.GetDoc()));
    EXPECT_EQ(doc.SelectSingleNode(L"//td[@id='c']/@qvx-acc-cell-headers").GetText(), "A");
}

} // namespace
