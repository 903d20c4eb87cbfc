// Drawn maps: the extent, the surface and drawing pass, the map page with
// its drawing inline and the ".svg" file beside it; and the data charts.
#include "Maps/ImageMap.h"
#include "../Crawl/CrawlTestSupport.h"
#include "../Drawing/DrawingTestSupport.h"
#include "Foundation/Error.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace
{
// A drawn map of one box linked to the home page.
class BoxMap : public CImageMap
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("BoxM");
    static constexpr uint16_t kSchema = 3;

    explicit BoxMap(std::unique_ptr<CMapStyle> style = nullptr) : CImageMap(std::move(style)) {}
    uint32_t GetClassTag() const override { return kClassTag; }
    void Create() override { Redraw(); }
    // Lays out one box, sizes the surface from the extent it gave, then draws. The order matters:
    // the surface size is computed from the extent, and the context comes from BeginDrawing.
    void Redraw() override
    {
        // Extents add up, so without the reset a second Redraw would still contain the earlier
        // layout.
        ResetExtent();
        ExtendExtent(RECT{10, 20, 110, 70});
        // The box is 100 by 50, so the surface becomes 120 by 70, which leaves a margin of 10 on
        // every side.
        CreateSurface(GetExtent().right - GetExtent().left + 20, GetExtent().bottom - GetExtent().top + 20);
        CDrawingContext* dc = BeginDrawing();
        Draw(*dc);
        EndDrawing();
    }
    void Draw(CDrawingContext& dc) override
    {
        OnBeginDraw();
        EraseBackground(dc, GetDrawingBounds());
        BeginPageLink(dc, GetRootPage());
        // The box in surface coordinates: the laid-out rectangle {10, 20, 110, 70} moved so that
        // its corner sits at the margin, (10, 10). Being between the link calls, it becomes the
        // clickable part.
        dc.FillRect(RECT{10, 10, 110, 60}, 0x336699);
        EndPageLink(dc);
        OnEndDraw();
    }
};

// Reads the file unchanged, without newline translation. A file that can't be opened gives an
// empty string, so a test that looks for missing text also needs a check for text that must be
// there.
std::string FileText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

class ImageMapTest : public CrawlFixture
{
protected:
    void SetUp() override
    {
        CrawlFixture::SetUp();
        m_home = MakeSite("http://example.test/");
        m_home->SetTitle("Home");
        // The preferences are global and outlive the test, so the old extension is kept for
        // TearDown to put back.
        m_savedExtension = g_thePrefs.m_documentExtension;
        g_thePrefs.m_documentExtension = L".site";
    }
    void TearDown() override
    {
        g_thePrefs.m_documentExtension = m_savedExtension;
        CrawlFixture::TearDown();
    }

    static std::unique_ptr<CMapStyle> Style(int64_t dataStyle = 0)
    {
        std::unique_ptr<CMapStyle> style = CMapStyle::NewStyle(2, nullptr);
        style->dataStyle.m_value = dataStyle;
        return style;
    }

    // The elements one chart of the page draws.
    std::vector<std::string> Chart(int64_t dataStyle, const std::string& data, int64_t column = 0)
    {
        // The data lives on the shared home page, so each call replaces what the previous chart
        // used.
        m_home->m_dataXml = data;
        // The map is neither created nor laid out: DrawPageData gets its context, page, style and
        // rectangle as arguments.
        BoxMap map(Style(dataStyle));
        map.GetStyle()->dataColumn.m_value = column;
        SvgDrawing drawing;
        TestStyle style;
        drawing.Context().Begin(&style, RECT{0, 0, 100, 100});
        map.DrawPageData(drawing.Context(), m_home, *map.GetStyle(), RECT{0, 0, 40, 24}, 255);
        drawing.Context().End();
        return drawing.Children();
    }

    CPage* m_home = nullptr;
    OsString m_savedExtension;
    // Maps are saved under its root; a template that should be accepted goes into its data folder.
    TestHome m_folder;
};

// Two separate rectangles give one that spans both, the gap included: {0, 0, 10, 10} and {20, 20,
// 30, 30} make {0, 0, 30, 30}.
TEST_F(ImageMapTest, TheExtentIsTheUnionOfWhatWasLaidOut)
{
    BoxMap map(Style());
    map.ResetExtent();
    EXPECT_TRUE(map.ExtendExtent(RECT{0, 0, 10, 10}));
    EXPECT_TRUE(map.ExtendExtent(RECT{20, 20, 30, 30}));
    const RECT extent = map.GetExtent();
    EXPECT_EQ(extent.left, 0);
    EXPECT_EQ(extent.top, 0);
    EXPECT_EQ(extent.right, 30);
    EXPECT_EQ(extent.bottom, 30);

    // A surface without area is allowed: its bounds are zero and its document yields no XML at
    // all, not even an empty root element.
    map.CreateSurface(0, 0);
    EXPECT_EQ(map.GetDrawingBounds().right, 0);
    EXPECT_EQ(map.GetDrawingBounds().bottom, 0);
    utfstring xml;
    map.GetSvgDocument().GetXml(xml);
    EXPECT_TRUE(xml.empty()) << xml;
}

TEST_F(ImageMapTest, TheMapPageCarriesTheDrawingInlineAndBesideIt)
{
    BoxMap map(Style());
    map.Create();
    const OsString path = (m_folder.Root() / "box.site").wstring();
    // With MapFolder the output goes into a folder named after the document without its extension,
    // so "box.site" gives "box/map.htm" and "box/map.svg".
    map.Save(&path, MapSave::HtmlPage | MapSave::Graphics | MapSave::MapFolder, 0);

    const fs::path page = m_folder.Root() / "box" / "map.htm";
    const fs::path svg = m_folder.Root() / "box" / "map.svg";
    const std::string html = FileText(page);
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u) << "the template's head comes first";
    EXPECT_NE(html.find("<title>Site map: Home</title>"), std::string::npos);
    // The later searches start here, which proves that the link and the closing tag come after the
    // start of the drawing and not from the template's head.
    const size_t inline_ = html.find("<svg");
    ASSERT_NE(inline_, std::string::npos);
    EXPECT_NE(html.find("href=\"http://example.test/\"", inline_), std::string::npos);
    EXPECT_NE(html.find("</html>", inline_), std::string::npos) << "the template's tail after the drawing";
    // The drawing is inline with its own links, so neither an image element nor a client-side
    // image map may appear.
    EXPECT_EQ(html.find("<map"), std::string::npos);
    EXPECT_EQ(html.find("<img"), std::string::npos);
    // The template's marker comment must have been replaced by the drawing, not left next to it.
    EXPECT_EQ(html.find("QUORVANE"), std::string::npos);

    // The file beside the page has to stand alone as well-formed XML; xmllint returns 0 if it
    // parses.
    EXPECT_EQ(RunTool("xmllint --noout '" + svg.string() + "'"), 0);
    const fs::path png = m_folder.Root() / "box.png";
    ASSERT_EQ(RunTool("rsvg-convert -b white -o '" + png.string() + "' '" + svg.string() + "'"), 0);
    EXPECT_TRUE(PngHasInk(png));
}

TEST_F(ImageMapTest, ATemplateWithoutItsMapMarkerIsRejected)
{
    BoxMap map(Style());
    map.Create();
    // The file lies in the data folder so that it is really read; the next test shows that one
    // elsewhere is passed over.
    const fs::path bad = m_folder.DataFolder() / "bad.htm";
    fs::create_directories(bad.parent_path());
    std::ofstream(bad) << "<html><body>no marker</body></html>";
    map.GetStyle()->templatePath.m_value = bad.string();
    const OsString path = (m_folder.Root() / "bad.site").wstring();
    try
    {
        map.Save(&path, MapSave::HtmlPage, 0);
        ADD_FAILURE() << "saved";
    }
    catch (CTemplateError* error)
    {
        EXPECT_EQ(error->GetCode(), kErrTemplateInvalidOnSave);
        EXPECT_EQ(CError::CodeText(error->GetCode()),
                  "Can not save because the HTML template file is invalid. Template files must contain the "
                  "HTML comment: <!--QUORVANE MAP-->");
        // Errors are thrown as pointers, so the handler that catches one has to release it.
        CError::Release(error);
    }
    // The refusal must come before any output: no page is left behind. Without MapFolder it would
    // have been "bad.htm" beside the document.
    EXPECT_FALSE(fs::exists(m_folder.Root() / "bad.htm"));
}

TEST_F(ImageMapTest, ATemplateNamedByADocumentOutsideTheTemplateFoldersIsNotRead)
{
    BoxMap map(Style());
    map.Create();
    const fs::path secret = m_folder.Root() / "secret.txt";
    // The file contains the marker, so its content would pass as a template. What rules it out is
    // where it lies.
    std::ofstream(secret) << "private words<!--QUORVANE MAP-->";
    map.GetStyle()->templatePath.m_value = secret.string();
    const OsString path = (m_folder.Root() / "outside.site").wstring();
    map.Save(&path, MapSave::HtmlPage, 0);
    const std::string html = FileText(m_folder.Root() / "outside.htm");
    // This would also hold for a page that was not written; the search for the drawing below rules
    // that out.
    EXPECT_EQ(html.find("private words"), std::string::npos);
    EXPECT_NE(html.find("<svg"), std::string::npos) << "the default template is used";
}

TEST_F(ImageMapTest, ChartsOfThePageData)
{
    // Column B has a maximum of 0 and so no ratio to show. The other three are 5/10, 4/4 and 2/8,
    // which is why four values give three bars.
    const std::string four =
        "<data><cols><col>A</col><col>B</col><col>C</col><col>D</col></cols><row>"
        "<val max='10'>5</val><val max='0'>3</val><val max='4'>4</val><val max='8'>2</val>"
        "</row></data>";
    const std::vector<std::string> bars = Chart(1, four);
    // Background, frame and three bars side by side.
    ASSERT_EQ(bars.size(), 5u);
    EXPECT_NE(bars[2].find("fill=\"#5a0042\""), std::string::npos) << bars[2];
    EXPECT_NE(bars[3].find("fill=\"#00596b\""), std::string::npos) << bars[3];
    EXPECT_NE(bars[4].find("fill=\"#00866b\""), std::string::npos) << bars[4];
    // The rectangle is 40 wide for four columns, about 10 for each. The second bar starts there,
    // so the skipped column leaves no gap.
    EXPECT_NE(bars[3].find("x=\"10.5"), std::string::npos) << "the second bar one width on: " << bars[3];

    const std::string one = "<data><cols><col>A</col></cols><row><val max='10'>10</val></row></data>";
    const std::string half = "<data><cols><col>A</col></cols><row><val max='10'>5</val></row></data>";
    // Style 2 turns the ratio into a colour. Blue is 255 times the ratio, cut to a whole number,
    // and red is 256 less blue: 10/10 gives 255 and 1, 5/10 gives 127 and 129.
    EXPECT_NE(Chart(2, one).at(1).find("fill=\"#0100ff\""), std::string::npos) << Chart(2, one).at(1);
    EXPECT_NE(Chart(2, half).at(1).find("fill=\"#81007f\""), std::string::npos) << Chart(2, half).at(1);

    // A ratio of 5/100 is too small for style 3 to draw a slice, while a full 10/10 adds the pie
    // to the disc.
    const std::string tenth = "<data><cols><col>A</col></cols><row><val max='100'>5</val></row></data>";
    EXPECT_EQ(Chart(3, tenth).size(), 1u) << "only the grey disc";
    EXPECT_EQ(Chart(3, one).size(), 2u) << "the disc and the pie";

    EXPECT_TRUE(Chart(1, "").empty()) << "no data, no chart";
    EXPECT_TRUE(Chart(2, one, 5).empty()) << "a missing column";
    EXPECT_TRUE(Chart(1, "<data><broken").empty()) << "damaged data draws nothing";
    // The quotient, 1e600, is beyond the range of a double. The chart must still draw its usual
    // elements.
    const std::string huge = "<data><row><val max='1e-300'>1e300</val></row></data>";
    EXPECT_EQ(Chart(4, huge).size(), 3u) << "background, polygon and frame";
}

TEST_F(ImageMapTest, TheLegendShowsTheChosenColumnOrEveryColumn)
{
    m_home->m_dataXml = "<data><cols><col>Alpha</col><col>Beta</col></cols><row><val max='1'>1</val>"
                        "<val max='1'>1</val></row></data>";
    // Pairs of data style and expected swatches: style 1 lists both columns, 2 and 3 the chosen
    // one, and 4 has none.
    for (const auto& [dataStyle, swatches] :
         std::vector<std::pair<int64_t, size_t>>{{1, 2}, {2, 1}, {3, 1}, {4, 0}})
    {
        BoxMap map(Style(dataStyle));
        // Columns count from zero, so 1 chooses "Beta".
        map.GetStyle()->dataColumn.m_value = 1;
        SvgDrawing drawing;
        TestStyle style;
        drawing.Context().Begin(&style, RECT{0, 0, 200, 200});
        map.DrawDataLegend(drawing.Context(), m_home, *map.GetStyle(), RECT{0, 0, 200, 100});
        drawing.Context().End();
        size_t rects = 0;
        std::string all;
        for (const std::string& child : drawing.Children())
        {
            // Adds one for a child that starts with a rect element, which is how a swatch is
            // recognised among the legend's texts.
            rects += child.rfind("<rect", 0) == 0;
            all += child;
        }
        EXPECT_EQ(rects, swatches) << dataStyle;
        if (dataStyle == 2 || dataStyle == 3)
        {
            EXPECT_NE(all.find("Beta"), std::string::npos) << dataStyle;
            EXPECT_EQ(all.find("Alpha"), std::string::npos) << dataStyle;
        }
    }
}
} // namespace
