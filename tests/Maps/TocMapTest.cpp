// The table-of-contents map: its entries in page-tree order down to the
// depth limit, and its page with sizes, indentation, notes and template.
#include "Maps/TocMap.h"
#include "Foundation/Error.h"
#include "Maps/MapOutputTestSupport.h"
#include "Maps/TocMapStyle.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace
{
class TocMapTest : public MapOutputFixture
{
protected:
    static std::unique_ptr<CTocMap> Map(int64_t noteStyle = 0)
    {
        std::unique_ptr<CMapStyle> style = CMapStyle::NewStyle(CTocMapStyle::kStyleNumber, nullptr);
        style->noteStyle.m_value = noteStyle;
        style->mapFontPointSize.m_value = 12;
        style->mapFontStyle.m_value = CMapStyle::kFontBold;
        style->mapFontName.m_value = "Serif's";
        style->titleStyle.m_value = 0;
        style->showWhatsNew.m_value = 0;
        return std::make_unique<CTocMap>(std::move(style));
    }

    std::string Page(CTocMap& map, const std::string& name)
    {
        map.Create();
        const OsString path = (m_folder.Root() / (name + ".site")).wstring();
        map.Save(&path, MapSave::HtmlPage | MapSave::MapFolder, 0);
        return ReadTextFile(m_folder.Root() / name / "map.htm");
    }

    // A chain of pages below the page, each linking to the next.
    CPage* Chain(CPage* from, int length)
    {
        for (int i = 0; i < length; ++i)
        {
            from = AddPage(from, ("http://example.test/chain" + std::to_string(i) + ".html").c_str());
            from->m_headers.SetStatus(200);
            from->SetTitle(("chain" + std::to_string(i)).c_str());
            from->SetFlags(PageFlag::Visible, true);
            from->SetFlags(PageFlag::ThumbnailInWorkFolder, false);
        }
        return from;
    }

    static int64_t DeepestEntry(const CTocMap& map)
    {
        int64_t deepest = 0;
        for (const auto& [page, depth] : map.GetEntries())
            deepest = std::max(deepest, depth);
        return deepest;
    }
};

TEST_F(TocMapTest, EntriesAreThePageTreeInPreOrder)
{
    std::unique_ptr<CTocMap> map = Map();
    map->Create();
    const std::vector<std::pair<const CPage*, int64_t>> expected = {{m_home, 0}, {m_a, 1}, {m_b, 1},
                                                                    {m_c, 2},    {m_d, 3}, {m_off, 1}};
    EXPECT_EQ(map->GetEntries(), expected);
    EXPECT_EQ(map->GetDepthLimit(), 13);
}

TEST_F(TocMapTest, TheListStopsAboveTheDepthLimit)
{
    Chain(m_d, 20);
    CTreeWebStruct tree;
    BuildPageTree(tree, false);
    std::unique_ptr<CTocMap> map = Map();
    map->Create();
    EXPECT_EQ(DeepestEntry(*map), 12);
}

TEST_F(TocMapTest, AHomePageLinkingToOnePageListsOneLevelDeeper)
{
    g_theWeb.Clear();
    m_home = MakeSite("http://one.test/");
    m_home->SetFlags(PageFlag::Visible, true);
    CPage* only = AddPage(m_home, "http://one.test/only.html");
    only->SetFlags(PageFlag::Visible, true);
    Chain(only, 20);
    CTreeWebStruct tree;
    BuildPageTree(tree, false);
    std::unique_ptr<CTocMap> map = Map();
    EXPECT_EQ(map->GetDepthLimit(), 14);
    map->Create();
    EXPECT_EQ(DeepestEntry(*map), 13);
}

TEST_F(TocMapTest, ThePageSetsEachEntryByItsDepth)
{
    std::unique_ptr<CTocMap> map = Map(0);
    const std::string html = Page(*map, "toc");
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(html.find("<title>Site map: Home &#60;&#38;&#62; &#34;Page&#34;</title>"), std::string::npos);
    EXPECT_NE(html.find("<!-- site map -->"), std::string::npos) << "a full page";
    EXPECT_NE(html.find("a { font-size:12pt; "), std::string::npos);
    EXPECT_NE(html.find("<a href=\"http://example.test/\" style='font-size:12pt; '>Home &#60;&#38;&#62; "
                        "&#34;Page&#34;</a><br>\n"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("\n&nbsp;&nbsp;&nbsp;<a href=\"http://example.test/a.html\" style='font-size:11pt; "
                        "'>Caf\xc3\xa9 menu</a><br>\n"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("\n&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<a href=\"http://example.test/deep/c.html\" "
                        "style='font-size:10pt; '>Deep</a><br>\n"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("style='font-size:9pt; '>Deeper</a>"), std::string::npos);
    EXPECT_EQ(html.find("Notes"), std::string::npos) << "notes need a note style";
    EXPECT_EQ(html.find("QUORVANE"), std::string::npos);
    EXPECT_NE(html.find("</html>"), std::string::npos);
}

TEST_F(TocMapTest, SizesNeverGoBelowEightPoints)
{
    Chain(m_d, 4);
    CTreeWebStruct tree;
    BuildPageTree(tree, false);
    std::unique_ptr<CTocMap> map = Map();
    const std::string html = Page(*map, "small");
    EXPECT_NE(html.find("style='font-size:8pt; '>chain0</a>"), std::string::npos) << html;
    EXPECT_NE(html.find("style='font-size:8pt; '>chain1</a>"), std::string::npos) << html;
    EXPECT_EQ(html.find("font-size:7pt"), std::string::npos);
}

TEST_F(TocMapTest, NotesShowWithANoteStyleAndTheFontNameIsEscaped)
{
    std::unique_ptr<CTocMap> map = Map(1);
    const std::string html = Page(*map, "notes");
    EXPECT_NE(html.find("<span class='Notes' style='font-size:11pt; font-weight: bold; font-family: "
                        "Serif&#39;s;'>Note &#60;1&#62;</span><br>"),
              std::string::npos)
        << html;
}

TEST_F(TocMapTest, RecentlyModifiedPagesGetTheNewIcon)
{
    m_a->m_headers.m_lastModified = GetCurrentTicks();
    std::unique_ptr<CTocMap> map = Map();
    map->GetStyle()->showWhatsNew.m_value = 1;
    const std::string html = Page(*map, "fresh");
    EXPECT_NE(html.find("Caf\xc3\xa9 menu</a><img width=25 height=16 src=\"map-new.png\"><br>"),
              std::string::npos)
        << html;
    EXPECT_EQ(html.find("Deep</a><img"), std::string::npos);
}

TEST_F(TocMapTest, AnInvalidTemplateWritesNoPage)
{
    const fs::path bad = m_folder.DataFolder() / "bad.htm";
    fs::create_directories(bad.parent_path());
    std::ofstream(bad) << "<html>no marker</html>";
    std::unique_ptr<CTocMap> map = Map();
    map->GetStyle()->templatePath.m_value = bad.string();
    map->Create();
    const OsString path = (m_folder.Root() / "bad.site").wstring();
    try
    {
        map->Save(&path, MapSave::HtmlPage | MapSave::MapFolder, 0);
        ADD_FAILURE() << "saved";
    }
    catch (CTemplateError* error)
    {
        EXPECT_EQ(error->GetCode(), kErrTemplateInvalidOnSave);
        CError::Release(error);
    }
    EXPECT_FALSE(fs::exists(m_folder.Root() / "bad" / "map.htm"));
}
} // namespace
