// The Export To menu's items: which template files give an item and with
// which format, the fixed entries, and the SVG entry's enabling rule.
#include "Documents/ExportMenu.h"
#include "Maps/SiteMap.h"
#include "Support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{

// Checks how a folder of XSL templates becomes the export menu. Template() builds the text of a
// small template, the fixture writes such files into a folder of its own test home, and
// SetupExportMenu reads that folder into items, with HTML and SVG after them. The later tests take
// such a menu and check how UpdateExportMenu adapts it to a map and how items are found by title.
// Positions in the menu carry meaning here: in an empty folder, item 0 is HTML and item 1 is SVG.
std::string Template(const std::string& label, const std::string& help)
{
    std::string text = "<?xml version='1.0'?>\n<xsl:stylesheet version='1.0' "
                       "xmlns:xsl='http://www.w3.org/1999/XSL/Transform' "
                       "xmlns:my='http://www.quorvane.com/xsl/template'><my:ui>";
    // An empty argument leaves its element out altogether instead of writing an empty one; this is
    // how the tests make templates without a label or help text.
    if (!label.empty())
        text += "<my:label>" + label + "</my:label>";
    if (!help.empty())
        text += "<my:help>" + help + "</my:help>";
    return text + "</my:ui><xsl:template match='/'/></xsl:stylesheet>\n";
}

// Each test gets a new TestHome with an empty "exports" folder. SetUp makes the folder because an
// output stream does not create missing directories.
class ExportMenuTest : public ::testing::Test
{
protected:
    void Write(const std::string& name, const std::string& text)
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a menu is built from it.
        std::ofstream(m_home.Root() / "exports" / name) << text;
    }
    fs::path Folder() const { return m_home.Root() / "exports"; }
    void SetUp() override { fs::create_directories(Folder()); }

    TestHome m_home;
};

} // namespace

TEST_F(ExportMenuTest, TemplatesGiveTheirItemsBeforeTheFixedEntries)
{
    // Written before the "a" file, so the expected order shows that items are sorted by file name
    // and not by time of creation or label.
    Write("b pages xml.xsl", Template("Pages XML", "An XML list."));
    Write("a pages csv.xsl", Template("Pages CSV", "A CSV list."));
    // Holds both format words; csv wins, as the check on the third item shows.
    Write("c both csv xml.xsl", Template("Both", "CSV first."));
    // Has the right extension, a label, help and a format word, so only the "zzz" in its name sets
    // it apart from the accepted templates.
    Write("d zzz csv.xsl", Template("Hidden", "Never shown."));
    Write("e notes csv.txt", Template("Text", "Not a template."));
    Write("f pages csv.xslt", Template("Xslt", "Wrong extension."));
    Write("g no help csv.xsl", Template("No help", ""));
    Write("h no label xml.xsl", Template("", "No label."));
    // Not well-formed XML: it must be passed over without an error that would cost the other
    // items.
    Write("i broken csv.xsl", "<xsl:stylesheet");
    Write("j other.xsl", Template("Other", "Neither csv nor xml."));
    Write(".hidden csv.xsl", Template("Dot", "Hidden file."));
    // A folder gives no item even when its name fits.
    fs::create_directories(Folder() / "sub csv.xsl");

    const std::vector<ExportFormatMenuItem> menu = ExportMenu::SetupExportMenu(Folder());
    // Three templates and the two fixed entries. This is an ASSERT because the lines below index
    // up to item 4.
    ASSERT_EQ(menu.size(), 5u);
    EXPECT_EQ(menu[0].GetTitle(), "Pages CSV\u2026");
    EXPECT_EQ(menu[0].GetFormatToExportTo(), ExportFormat::XslCsv);
    EXPECT_EQ(menu[0].GetAllowedFiletypes(), std::vector<std::string>{"csv"});
    EXPECT_EQ(menu[0].GetHelpInfo(), "A CSV list.");
    EXPECT_EQ(menu[0].GetXSLTemplatePath(), (Folder() / "a pages csv.xsl").string());
    EXPECT_EQ(menu[1].GetTitle(), "Pages XML\u2026");
    EXPECT_EQ(menu[1].GetFormatToExportTo(), ExportFormat::XslXml);
    EXPECT_EQ(menu[1].GetAllowedFiletypes(), std::vector<std::string>{"xml"});
    EXPECT_EQ(menu[2].GetTitle(), "Both\u2026");
    EXPECT_EQ(menu[2].GetFormatToExportTo(), ExportFormat::XslCsv);
    EXPECT_EQ(menu[3].GetTitle(), "HTML\u2026");
    EXPECT_EQ(menu[3].GetFormatToExportTo(), ExportFormat::HtmlMap);
    EXPECT_EQ(menu[3].GetAllowedFiletypes(), (std::vector<std::string>{"htm", "html"}));
    // The fixed entries are written without a template, so they carry no path.
    EXPECT_TRUE(menu[3].GetXSLTemplatePath().empty());
    EXPECT_EQ(menu[4].GetTitle(), "SVG\u2026");
    EXPECT_EQ(menu[4].GetFormatToExportTo(), ExportFormat::SvgDrawing);
    EXPECT_EQ(menu[4].GetAllowedFiletypes(), std::vector<std::string>{"svg"});
}

TEST_F(ExportMenuTest, AMissingFolderGivesTheFixedEntriesOnly)
{
    const std::vector<ExportFormatMenuItem> menu = ExportMenu::SetupExportMenu(Folder() / "missing");
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].GetTitle(), "HTML\u2026");
    EXPECT_EQ(menu[1].GetTitle(), "SVG\u2026");
}

TEST_F(ExportMenuTest, TheShippedTemplatesEachGiveAnItem)
{
    // Without an argument the shipped templates are read instead of the fixture's folder: four of
    // them plus the two fixed entries. Adding a template to the shipped set changes this count and
    // may shift the positions below.
    const std::vector<ExportFormatMenuItem> menu = ExportMenu::SetupExportMenu();
    ASSERT_EQ(menu.size(), 6u);
    EXPECT_EQ(menu[0].GetTitle(), "Page List (CSV)\u2026");
    EXPECT_EQ(menu[1].GetTitle(), "Page List (XML)\u2026");
    EXPECT_EQ(menu[2].GetTitle(), "Sitemap (sitemaps.org XML)\u2026");
    EXPECT_EQ(menu[3].GetTitle(), "Spreadsheet (Office Open XML)\u2026");
    for (size_t n = 0; n < 4; ++n)
    {
        EXPECT_FALSE(menu[n].GetHelpInfo().empty());
        EXPECT_TRUE(fs::is_regular_file(menu[n].GetXSLTemplatePath()));
    }
}

TEST_F(ExportMenuTest, TheSvgEntryFollowsWhetherTheMapIsDrawnAsAnImage)
{
    std::vector<ExportFormatMenuItem> menu = ExportMenu::SetupExportMenu(Folder());
    // Without a map there is nothing to draw, so SVG is both hidden and disabled while HTML stays.
    ExportFormatMenuItem::UpdateExportMenu(menu, nullptr);
    EXPECT_FALSE(menu[1].IsVisible());
    EXPECT_FALSE(menu[1].IsEnabled());
    EXPECT_TRUE(menu[0].IsVisible());

    struct Case
    {
        int style;
        bool drawn;
    };
    // The same menu is reused for all four styles. The undrawn ones come first, so the item has to
    // be switched back on for styles 1 and 0 and not merely left as it was.
    for (const Case test : {Case{3, false}, Case{5, false}, Case{1, true}, Case{0, true}})
    {
        const std::unique_ptr<CSiteMap> map = CSiteMap::NewMap(CMapStyle::NewStyle(test.style, nullptr));
        ExportFormatMenuItem::UpdateExportMenu(menu, map.get());
        EXPECT_EQ(menu[1].IsVisible(), test.drawn) << test.style;
        EXPECT_EQ(menu[1].IsEnabled(), test.drawn) << test.style;
        EXPECT_TRUE(menu[0].IsVisible()) << test.style;
    }
}

TEST_F(ExportMenuTest, ItemsAreFoundByTheirTitleWithOrWithoutTheEllipsis)
{
    const std::vector<ExportFormatMenuItem> menu = ExportMenu::SetupExportMenu(Folder());
    ASSERT_NE(ExportMenu::FindItemWithTitle(menu, "SVG"), nullptr);
    // The title is accepted both with the ellipsis the menu shows and without it.
    EXPECT_EQ(ExportMenu::FindItemWithTitle(menu, "SVG\u2026")->GetFormatToExportTo(),
              ExportFormat::SvgDrawing);
    EXPECT_EQ(ExportMenu::FindItemWithTitle(menu, "PDF"), nullptr);
    // The settings exports form a list of their own and do not appear in the map export menu.
    const std::vector<ExportFormatMenuItem> settings = ExportMenu::SettingsExportItems();
    ASSERT_EQ(settings.size(), 2u);
    EXPECT_EQ(settings[0].GetFormatToExportTo(), ExportFormat::Settings);
    EXPECT_EQ(settings[0].GetAllowedFiletypes(), std::vector<std::string>{"sset"});
    EXPECT_EQ(settings[1].GetFormatToExportTo(), ExportFormat::RecordedForms);
}
