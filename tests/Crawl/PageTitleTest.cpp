/*
 * Checks how SetTitle stores a page title and derives a short one, and the helpers that split
 * titles at separators and strip words. SetTitle trims and limits the text, files the page under
 * it in the site's title groups, and shortens it with the help of the status, the address, the
 * link's destination and the site's own title. Tests therefore set the status before calling
 * SetTitle.
 */
#include "Crawl/CrawlTestSupport.h"

namespace
{
using PageTitleTest = CrawlFixture;

TEST_F(PageTitleTest, StoringTitles)
{
    CPage* home = MakeSite("http://example.com/");
    CPage* page = AddPage(home, "p.html");
    page->m_headers.m_status = 200;
    page->SetTitle(" \t Products \r\n");
    EXPECT_EQ(page->Title(), "Products");
    EXPECT_EQ(page->ShortTitle(), "Products");
    const CSite::TitleGroup* group = home->m_site->FindTitleGroup("Products");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->first, page);

    // At status 200 a short title that is already set is kept, through a blank title, a repeated
    // one and a new one. With the 404 further down, the new title replaces even this edited one.
    page->SetShortTitle("edited");
    page->SetTitle("  \n ");
    page->SetTitle("Products");
    EXPECT_EQ(page->Title(), "Products");
    EXPECT_EQ(page->ShortTitle(), "edited"); // nothing derived again

    // A new title moves the page to another group; the old group can still be found, but has no
    // first page.
    page->SetTitle("Catalogue");
    EXPECT_EQ(home->m_site->FindTitleGroup("Products")->first, nullptr);
    EXPECT_EQ(home->m_site->FindTitleGroup("Catalogue")->first, page);
    EXPECT_EQ(page->ShortTitle(), "edited");

    page->m_headers.m_status = 404;
    page->SetTitle("Gone away");
    EXPECT_EQ(page->ShortTitle(), "Gone away");
}

TEST_F(PageTitleTest, LongTitlesAreCutOnACharacterBoundary)
{
    CPage* home = MakeSite("http://example.com/");
    home->SetTitle(std::string(300, 'a').c_str());
    EXPECT_EQ(home->Title(), std::string(255, 'a'));

    // The limit is 255 bytes. The two-byte character takes the 255th and 256th, so a plain cut
    // would split it; it is dropped whole and 254 bytes remain.
    std::string accented = std::string(254, 'b') + "\xc3\xa9" + std::string(40, 'c');
    home->SetTitle(accented.c_str());
    EXPECT_EQ(home->Title(), std::string(254, 'b'));
}

TEST_F(PageTitleTest, ShortTitles)
{
    struct ShortCase
    {
        const char* name;
        const char* url;
        int dest;
        const char* title;
        const char* shortTitle;
    };
    // Longer titles are cut at the first space from index 25 on, so a result can exceed 25 bytes:
    // "Quarterly report numbers 2024 and more" has a space at index 24, which is passed over, and
    // is cut at 29. Site names and filler words are dropped before the cut.
    const ShortCase cases[] = {
        {"25 bytes stay", "http://example.com/a.html", CLink::destOnSite, "abcdefghijklmnopqrstuvwxy",
         "abcdefghijklmnopqrstuvwxy"},
        {"26 bytes are cut at a space", "http://example.com/a2.html", CLink::destOnSite,
         "Quarterly report numbers 2024 and more", "Quarterly report numbers 2024"},
        {"off site www", "http://www.other.org/x/", CLink::destOffSite, "Anything", "other.org/x"},
        {"off site https", "https://other.org/x/", CLink::destOffSite, "A title", "A title"},
        {"site name after the page part", "http://example.com/b.html", CLink::destOnSite,
         "Widgets and gadgets for every kitchen | Acme", "Widgets and gadgets for every"},
        {"site name first", "http://example.com/c.html", CLink::destOnSite,
         "Acme: Spare parts and repair kits for older models", "Spare parts and repair kits"},
        {"leading filler word", "http://example.com/d.html", CLink::destOnSite,
         "The complete guide to bicycle maintenance", "complete guide to bicycle"},
        {"address as title", "http://example.com/e.html", CLink::destOnSite,
         "http://example.com/files/annual-report-2024.pdf", "annual-report-2024"},
        {"name of the address", "http://example.com/gardening", CLink::destOnSite,
         "Everything about our small and quiet gardening club", "gardening club"},
    };
    // The home page must get its title Acme before the loop, because the rows that drop the site
    // name depend on it.
    CPage* home = MakeSite("http://example.com/");
    home->m_headers.m_status = 200;
    home->SetTitle("Acme");
    ASSERT_EQ(home->ShortTitle(), "Acme");
    for (const ShortCase& c : cases)
    {
        CPage* page = AddPage(home, c.url);
        page->m_link->m_dest = static_cast<uint8_t>(c.dest);
        page->m_headers.m_status = 200;
        page->SetTitle(c.title);
        EXPECT_EQ(page->ShortTitle(), c.shortTitle) << c.name;
    }
}

TEST_F(PageTitleTest, HomePageShortTitleAndPagesWithoutSite)
{
    CPage* home = MakeSite("http://www.acmetools.com/");
    home->m_headers.m_status = 200;
    home->SetTitle("Welcome to our online store - Acme Tools");
    EXPECT_EQ(home->ShortTitle(), "Acme Tools");

    CPage loose;
    loose.m_headers.m_status = 200;
    loose.SetTitle("A title that is longer than twenty-five bytes");
    EXPECT_EQ(loose.ShortTitle(), "");
    EXPECT_EQ(loose.Title(), "A title that is longer than twenty-five bytes");
}

TEST_F(PageTitleTest, SeparatorsAndWordRemoval)
{
    CPage page;
    // Writing m_title directly skips SetTitle, so just the separator helpers are at work. The dash
    // must be at index 5 or later: it is at 4 after Doc and at 5 after Docs. From the separator
    // on, ": Doc" has 5 bytes and passes, while ":Doc" has 4 and does not.
    CLink::SetPooled(page.m_title, "Doc - Install guide");
    EXPECT_EQ(page.GetTitleBeforeSeparator(), "Doc - Install guide"); // separator within 5 bytes
    EXPECT_EQ(page.GetTitleAfterSeparator(), "Install guide");
    CLink::SetPooled(page.m_title, "Docs - Install guide");
    EXPECT_EQ(page.GetTitleBeforeSeparator(), "Docs");
    CLink::SetPooled(page.m_title, "Install guide: Doc");
    EXPECT_EQ(page.GetTitleBeforeSeparator(), "Install guide");
    EXPECT_EQ(page.GetTitleAfterSeparator(), "Doc");
    CLink::SetPooled(page.m_title, "Install guide:Doc");
    EXPECT_EQ(page.GetTitleAfterSeparator(), "Install guide:Doc"); // fewer than 5 bytes from it on

    struct WordCase
    {
        const char* text;
        const char* words;
        const char* result;
    };
    // Words match whole and without regard to case: THE goes, Theory stays, and the listed "of"
    // inside the text is left alone. A dash left at the end goes too.
    const WordCase cases[] = {
        {"THE story of it", "at the of", "story of it"},
        {"Theory of everything", "the", "Theory of everything"},
        {"Rules and", "and", "Rules"},
        {"Acme, the shop - Acme", "Acme", "Acme, the shop - Acme"}, // first one not followed by a space
        {"Shop - Acme", "Acme", "Shop"},
        {"nothing here", "", "nothing here"},
    };
    for (const WordCase& c : cases)
    {
        utfstring text = c.text;
        RemoveWords(text, c.words);
        EXPECT_EQ(text, c.result) << c.text;
    }

    // No page owns this string, so the test must release it to the pool itself.
    PooledString pooled = SharedStringPool().Empty();
    CLink::SetPooled(pooled, "abc");
    ResizePooledString(pooled, 5, '.');
    EXPECT_EQ(*pooled, "abc..");
    ResizePooledString(pooled, 2, '.');
    EXPECT_EQ(*pooled, "ab");
    SharedStringPool().Release(pooled);
}
} // namespace
