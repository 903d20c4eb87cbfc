// Changing the current map's style, title format and graph kind after a
// loopback crawl: every choice renders the map again as a new temporary
// document; the settings keep what the next scan uses.
#include "SiteMapEditingTestSupport.h"

#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Foundation/Text/TextConversion.h"
#include "Menus/SitemapStyleTable.h"
#include "SiteMaps/SitemapStyleChanger.h"

namespace fs = std::filesystem;

namespace
{
using SitemapStyleChangerTest = SiteMapEditing;

// The home site is read without a check, so a test has to crawl before calling this.
CPage* Home()
{
    return g_theWeb.GetHomeSite()->GetHomePage();
}

// The style key a template's name gives: lower case, without the characters.
std::string AsciiLowerWithout(std::string text, std::string_view dropped)
{
    // The characters are dropped first and then only A to Z are lowered, whatever the locale: "A.b
    // C" without " ." becomes "abc".
    std::erase_if(text, [&](char c) { return dropped.find(c) != std::string_view::npos; });
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

TEST_F(SitemapStyleChangerTest, EveryInstalledStyleRebuildsTheMapAndBecomesTheDefault)
{
    CrawlSite();
    int rendered = 0;
    for (const SitemapStyleEntry& entry : kSitemapStyles)
    {
        const CSiteMap* const before = CSiteMap::GetCurrentMap();
        EXPECT_TRUE(CMapStyle::IsValidStyleNumber(entry.number)) << entry.title << " ships";
        // Taken before the change, which may replace the current map. The result of the change
        // says whether a map was rendered, so false is expected just when the map already has this
        // style.
        const bool sameStyle = before->GetStyle()->GetStyleNumber() == entry.number;
        EXPECT_EQ(SitemapStyleChanger::ChangeSitemapStyleTo(entry.number), !sameStyle) << entry.title;
        ASSERT_NE(CSiteMap::GetCurrentMap(), nullptr);
        EXPECT_EQ(CSiteMap::GetCurrentMap()->GetStyle()->GetStyleNumber(), entry.number) << entry.title;
        EXPECT_EQ(g_thePrefs.m_style.m_value, entry.number) << entry.title;
        // The settings hold the style twice, as a number and as a style object, and both must
        // follow the change.
        EXPECT_EQ(g_thePrefs.m_mapStyle->GetStyleNumber(), entry.number) << entry.title;
        const fs::path page(CSiteMap::GetCurrentMap()->GetHtmlPath());
        EXPECT_TRUE(fs::is_regular_file(page)) << entry.title;
        EXPECT_GT(fs::file_size(page), 0u) << entry.title;
        ++rendered;
    }
    EXPECT_EQ(rendered, static_cast<int>(kSitemapStyles.size()));
}

TEST_F(SitemapStyleChangerTest, EveryTemplateStyleShowsTheCrawledPagesWithTitlesAsText)
{
    CrawlSite();
    // A page title is the page's text: markup in it stays text.
    const std::string title = "<script>1</script> & B";
    // The titles are set after the crawl and before the first style change, so each rendering in
    // the loop has to take them from the page.
    Home()->SetTitle(title.c_str());
    Home()->SetShortTitle(title);
    for (const SitemapStyleEntry& entry : kSitemapStyles)
    {
        // Only styles numbered 100 and above are covered here, since the checks below expect a
        // page with links and text.
        if (entry.number < 100)
            continue;
        SCOPED_TRACE(entry.title);
        // Each pass must be a real change. That holds because the fixture starts from style 3,
        // below 100, and neighbouring table entries have different numbers.
        ASSERT_TRUE(SitemapStyleChanger::ChangeSitemapStyleTo(entry.number));
        // The key must equal the shown title in lower case without spaces and dots, so renaming
        // only one of them fails here.
        EXPECT_EQ(OsToUtf8(CSiteMap::GetCurrentMap()->GetStyle()->GetStyleKey()),
                  AsciiLowerWithout(entry.title, " ."));
        const std::string page = CurrentMapPage();
        EXPECT_NE(page.find("&lt;script&gt;1&lt;/script&gt; &amp; B"), std::string::npos) << page;
        EXPECT_EQ(page.find("<script>1"), std::string::npos);
        // The links must be absolute addresses on the loopback server, as the map is a local
        // document from which relative links would not reach the site.
        for (const char* path : {"/index.html", "/a.html", "/b.html", "/docs/one.html", "/docs/two.html"})
            EXPECT_NE(page.find("href=\"" + m_server.Url(path) + "\""), std::string::npos) << path;
        for (const char* text : {">A<", ">B<", ">One<", ">Two<"})
            EXPECT_NE(page.find(text), std::string::npos) << text;
    }
}

TEST_F(SitemapStyleChangerTest, TheSameStyleAgainRendersNothingButIsStored)
{
    CrawlSite();
    const int number = CSiteMap::GetCurrentMap()->GetStyle()->GetStyleNumber();
    const OsString page = CSiteMap::GetCurrentMap()->GetHtmlPath();
    // The stored number is overwritten first, so the last check can tell that the call wrote it
    // although nothing was rendered.
    g_thePrefs.m_style.m_value = 0;
    EXPECT_FALSE(SitemapStyleChanger::ChangeSitemapStyleTo(number));
    EXPECT_EQ(CSiteMap::GetCurrentMap()->GetHtmlPath(), page);
    EXPECT_EQ(g_thePrefs.m_style.m_value, number);
}

TEST_F(SitemapStyleChangerTest, WithoutAMapOnlyTheSettingsChange)
{
    CSiteMap::SetCurrentMap(nullptr);
    // False means that no map was redrawn, not that the choice was lost: the settings must hold
    // the new style all the same.
    EXPECT_FALSE(SitemapStyleChanger::ChangeSitemapStyleTo(2));
    EXPECT_EQ(g_thePrefs.m_style.m_value, 2);
    // The pointers are compared: without a map the selected style is the settings' own object. The
    // getter for the current map's style has no such fallback and returns null at the end of this
    // test.
    EXPECT_EQ(SitemapStyleChanger::GetCurrentlySelectedSitemapStyle(), g_thePrefs.m_mapStyle.get());
    EXPECT_FALSE(SitemapStyleChanger::ChangeSitemapTitleFormatTo(4));
    EXPECT_EQ(g_thePrefs.m_mapStyle->titleStyle.m_value, 4);
    EXPECT_FALSE(SitemapStyleChanger::ChangeSitemapDataStyle(1, 0));
    EXPECT_EQ(SitemapStyleChanger::GetSitemapStyleOfCurrentMap(), nullptr);
}

TEST_F(SitemapStyleChangerTest, EveryTitleFormatRedrawsTheMapUnderItsSuffix)
{
    CrawlSite();
    ASSERT_TRUE(SitemapStyleChanger::ChangeSitemapStyleTo(0));
    // Format 0 comes last so that every step is a real change, and so that the check after the
    // loop can ask for 0 again and expect no redraw.
    const std::pair<int, const char*> formats[] = {
        {1, "-full"}, {2, "-shorturl"}, {3, "-both"}, {4, "-fullurl"}, {0, ""}};
    for (const auto& [format, suffix] : formats)
    {
        const OsString previous = CSiteMap::GetCurrentMap()->GetHtmlPath();
        EXPECT_TRUE(SitemapStyleChanger::ChangeSitemapTitleFormatTo(format)) << format;
        // The style is fetched anew in each pass, since the redraw may have put another map in
        // place.
        const CMapStyle* const style = CSiteMap::GetCurrentMap()->GetStyle();
        EXPECT_EQ(style->titleStyle.m_value, format);
        EXPECT_EQ(g_thePrefs.m_mapStyle->titleStyle.m_value, format);
        EXPECT_EQ(OsToUtf8(style->GetTitleSuffix()), suffix);
        const OsString page = CSiteMap::GetCurrentMap()->GetHtmlPath();
        EXPECT_NE(page, previous) << "a new temporary document for format " << format;
        EXPECT_TRUE(fs::is_regular_file(fs::path(page))) << format;
    }
    // The same format again redraws nothing.
    const OsString page = CSiteMap::GetCurrentMap()->GetHtmlPath();
    EXPECT_FALSE(SitemapStyleChanger::ChangeSitemapTitleFormatTo(0));
    EXPECT_EQ(CSiteMap::GetCurrentMap()->GetHtmlPath(), page);
}

TEST_F(SitemapStyleChangerTest, GraphKindsRedrawWithTheImportedColumns)
{
    CrawlSite();
    ASSERT_TRUE(SitemapStyleChanger::ChangeSitemapStyleTo(0));
    EXPECT_FALSE(SitemapStyleChanger::GetGraphDataColumns().has_value()) << "no data imported";
    for (CPage* const page : {Home()})
        page->m_dataXml = "<data><cols><col>Visits</col><col>Sales</col><col>Returns</col></cols>"
                          "<row><val max='10'>4</val><val max='10'>7</val><val max='10'>1</val></row></data>";
    const auto columns = SitemapStyleChanger::GetGraphDataColumns();
    ASSERT_TRUE(columns.has_value());
    EXPECT_EQ(*columns, (std::vector<utfstring>{"Visits", "Sales", "Returns"}));

    // This pointer is kept across all the graph changes below, so they must alter the map's style
    // in place. It is not used after the next style change.
    CMapStyle* const style = CSiteMap::GetCurrentMap()->GetStyle();
    for (const SitemapChoiceEntry& kind : kSitemapGraphKinds)
    {
        const OsString previous = CSiteMap::GetCurrentMap()->GetHtmlPath();
        EXPECT_TRUE(SitemapStyleChanger::ChangeSitemapDataStyle(kind.number, 2)) << kind.title;
        // The kind goes into the map's own style only; unlike the title format, it does not reach
        // the settings, which the check for 0 further down confirms.
        EXPECT_EQ(style->dataStyle.m_value, kind.number);
        EXPECT_NE(CSiteMap::GetCurrentMap()->GetHtmlPath(), previous) << kind.title;
        const fs::path drawing = fs::path(CSiteMap::GetCurrentMap()->GetHtmlPath()).parent_path();
        EXPECT_TRUE(fs::is_directory(drawing)) << kind.title;
    }
    // A column past the last keeps the chosen one; the settings keep their kind.
    ASSERT_TRUE(SitemapStyleChanger::ChangeSitemapDataStyle(2, 1));
    EXPECT_EQ(style->dataColumn.m_value, 1);
    // The call still returns true: the same kind is drawn again even though the column is refused,
    // whereas repeating a style or title format redraws nothing.
    ASSERT_TRUE(SitemapStyleChanger::ChangeSitemapDataStyle(2, 5));
    EXPECT_EQ(style->dataColumn.m_value, 1);
    EXPECT_EQ(g_thePrefs.m_mapStyle->dataStyle.m_value, 0);

    // Skyscrapers draw no charts, and damaged data offers no columns.
    ASSERT_TRUE(SitemapStyleChanger::ChangeSitemapStyleTo(6));
    EXPECT_FALSE(SitemapStyleChanger::GetGraphDataColumns().has_value());
    ASSERT_TRUE(SitemapStyleChanger::ChangeSitemapStyleTo(1));
    // The columns come back with a style that draws charts, so the change to style 6 hid the
    // imported data without removing it.
    EXPECT_TRUE(SitemapStyleChanger::GetGraphDataColumns().has_value());
    Home()->m_dataXml = "<data><cols><col>broken";
    EXPECT_FALSE(SitemapStyleChanger::GetGraphDataColumns().has_value());
    Home()->m_dataXml = "<data/>";
    // Well-formed data without columns gives an empty list, while missing or damaged data gives no
    // list at all. The answer follows each new value of the page's data, so it is read on every
    // call.
    EXPECT_EQ(SitemapStyleChanger::GetGraphDataColumns(), std::vector<utfstring>{});
}
} // namespace
