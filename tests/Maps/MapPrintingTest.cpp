// Printing the drawn maps: the sheets each style prints (its map and the
// sub-maps it heads), the PDF printout with one page a sheet, and ink on
// every page.
#include "../Support/TestHome.h"
#include "Drawing/SheetPrinter.h"
#include "DrawnMapTestSupport.h"
#include "Foundation/Error.h"
#include "Maps/ImageMap.h"

#include <cairo.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>

namespace fs = std::filesystem;

namespace
{
// Lets a unique_ptr own the surface, so the pixel buffer is released on each way out of InkOf.
struct SurfaceDeleter
{
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};

// The share of the page's pixels that are not white, with the sheet drawn
// onto a white page at one pixel a point.
double InkOf(const CSheetPrinter& printer, const utfstring& svg)
{
    // The page is chosen from the same SVG that is rendered below, so the share of ink is measured
    // on the page the sheet would be printed on, upright or turned.
    const CSheetPrinter::PageSize page = printer.PageFor(svg);
    const int width = static_cast<int>(page.width);
    const int height = static_cast<int>(page.height);
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    cairo_t* context = cairo_create(surface.get());
    // A new RGB24 surface is all zeros, which is black. Without this white coat the bare page
    // would count as ink.
    cairo_set_source_rgb(context, 1, 1, 1);
    cairo_paint(context);
    EXPECT_TRUE(printer.Render(context, svg, page));
    cairo_destroy(context);
    // cairo requires a flush before the pixels are read directly, since drawing may still be
    // pending.
    cairo_surface_flush(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    // cairo may pad its rows, so a row starts at y * stride and not at y * width * 4.
    const int stride = cairo_image_surface_get_stride(surface.get());
    long inked = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto pixel = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
            // RGB24 leaves the top 8 bits of a pixel undefined, so only the low 24 are compared. A
            // grey pixel at a smoothed edge counts as a whole inked one.
            if ((pixel & 0xFFFFFF) != 0xFFFFFF)
                ++inked;
        }
    return static_cast<double>(inked) / (static_cast<double>(width) * height);
}

// The pages of a PDF document as cairo writes it (one page object each).
size_t PdfPageCount(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    // The class [^s] keeps the page tree's node out: "/Type /Page" followed by a line break
    // counts, "/Type /Pages" does not.
    const std::regex page("/Type\\s*/Page[^s]");
    return static_cast<size_t>(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page), {}));
}

class MapPrintingTest : public DrawnMapFixture
{
protected:
    void SetUp() override
    {
        // The fixture is set up first, then the tree is made from the top down, because a call
        // names a parent that an earlier call made. BuildTree follows once the pages exist.
        DrawnMapFixture::SetUp();
        // home: c0 (with c0c0 (with two children), c0c1, c0c2), c1, c2, c3.
        Children("", 4);
        Children("c0", 3);
        Children("c0c0", 2);
        BuildTree();
    }

    TestHome m_files;
};

TEST_F(MapPrintingTest, EachStylePrintsItsMapAndTheSubMapsItHeads)
{
    struct Case
    {
        int style;
        const char* name;
        std::vector<std::string> heads; // the pages of the sheets after the first
    };
    // Besides the home page only c0 and c0c0 have children here, so no other page could head a
    // sub-map. Isometric lists both and must give 1 + 2 = 3 sheets; the 3-D buttons list none and
    // give one.
    const Case cases[] = {
        {0, "3-D buttons", {}},           {1, "grid", {"c0"}},
        {2, "isometric", {"c0", "c0c0"}}, {4, "page cloud", {"c0", "c0c0"}},
        {6, "skyscrapers", {}},
    };
    const CSheetPrinter printer;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        std::unique_ptr<CSiteMap> map = CSiteMap::NewMap(CMapStyle::NewStyle(test.style, nullptr));
        map->SetRootPage(m_home);
        map->Create();
        // Printing is a bracket: begin, prepare, ask for the count and the sheets, then end. The
        // map is created before it, as the first sheet is the map's own drawing.
        map->BeginPrinting();
        map->PreparePrinting();
        const auto* drawn = dynamic_cast<CImageMap*>(map.get());
        ASSERT_NE(drawn, nullptr);
        ASSERT_EQ(map->GetPrintSheetCount(), static_cast<int64_t>(test.heads.size() + 1));
        for (size_t i = 0; i < test.heads.size(); ++i)
        {
            // The list is checked before it is indexed, so a short one fails the test instead of
            // being read past its end. Entry 0 belongs to the map itself, hence i + 1.
            ASSERT_LT(i + 1, drawn->GetPrintList().size());
            EXPECT_EQ(drawn->GetPrintList()[i + 1], m_pages.at(test.heads[i]));
        }

        std::vector<utfstring> sheets;
        // Sheets are numbered from 1. Both 0 and the count plus one lie outside and must give an
        // empty text, as tested below.
        for (int64_t n = 1; n <= map->GetPrintSheetCount(); ++n)
            sheets.push_back(map->PrintSheet(n));
        EXPECT_TRUE(map->PrintSheet(0).empty());
        EXPECT_TRUE(map->PrintSheet(map->GetPrintSheetCount() + 1).empty());
        utfstring own;
        // The map's document is read after the sub-maps were printed, so the comparison also shows
        // that printing them left the map's own drawing unchanged.
        drawn->GetSvgDocument().GetXml(own);
        EXPECT_EQ(sheets.front(), own) << "the first sheet is the map itself";
        for (size_t i = 1; i < sheets.size(); ++i)
        {
            EXPECT_NE(sheets[i], own) << "sheet " << i + 1 << " is a sub-map";
            // Searching backwards from position 0 can only match at the very start, which makes
            // this a "starts with" test.
            EXPECT_EQ(sheets[i].rfind("<svg", 0), 0u);
        }
        map->EndPrinting();
        EXPECT_EQ(CSiteMap::GetCurrentMap(), nullptr) << "printing leaves the current map alone";

        const fs::path pdf = m_files.Root() / (std::to_string(test.style) + ".pdf");
        // The number of pages WritePdf reports and the number found in the file are checked
        // separately, so a wrong count cannot hide a lost page.
        EXPECT_EQ(printer.WritePdf(sheets, pdf.wstring()), sheets.size());
        EXPECT_EQ(PdfPageCount(pdf), sheets.size());
        // A blank page gives exactly 0. The limit is low because a map is mostly white: on a page
        // of 600 by 800 points it is 960 pixels.
        for (const utfstring& sheet : sheets)
            EXPECT_GT(InkOf(printer, sheet), 0.002);
    }
}

TEST_F(MapPrintingTest, ListMapsHaveNoSheets)
{
    for (const int style : {3, 5})
    {
        std::unique_ptr<CSiteMap> map = CSiteMap::NewMap(CMapStyle::NewStyle(style, nullptr));
        // No root page is set and Create is not called, so the count of 0 does not depend on a
        // drawn tree.
        map->BeginPrinting();
        map->PreparePrinting();
        EXPECT_EQ(map->GetPrintSheetCount(), 0) << style;
        EXPECT_TRUE(map->PrintSheet(1).empty());
        map->EndPrinting();
    }
}

TEST_F(MapPrintingTest, SheetsFitTheirPagesTurnedToTheirShape)
{
    // The third number is the margin on each side: turned, the page is 800 wide and leaves 800 - 2
    // * 50 = 700 points to print on.
    const CSheetPrinter printer(CSheetPrinter::PageSize{600, 800, 50});
    const utfstring wide = "<svg xmlns='http://www.w3.org/2000/svg' width='4000' height='1000'>"
                           "<rect width='4000' height='1000' fill='black'/></svg>";
    const utfstring small = "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='80'>"
                            "<rect width='40' height='80' fill='black'/></svg>";
    const CSheetPrinter::PageSize landscape = printer.PageFor(wide);
    EXPECT_EQ(landscape.width, 800);
    EXPECT_EQ(landscape.height, 600);
    EXPECT_EQ(printer.PageFor(small).width, 600);
    // A wide drawing is made smaller to the printable width; a small one
    // keeps its own size (40 by 80 pixels are 30 by 60 points).
    EXPECT_NEAR(InkOf(printer, wide), 700.0 * 175.0 / (800.0 * 600.0), 0.01);
    // The tolerance must stay this tight. The expected share is 1800 / 480000 = 0.00375, while 40
    // by 80 points would give 0.0067, which a tolerance of 0.01 would let pass.
    EXPECT_NEAR(InkOf(printer, small), 30.0 * 60.0 / (600.0 * 800.0), 0.001);
}

TEST_F(MapPrintingTest, AFailedPrintoutKeepsThePreviousFile)
{
    const CSheetPrinter printer;
    const utfstring sheet = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>";
    const fs::path pdf = m_files.Root() / "out.pdf";
    EXPECT_EQ(printer.WritePdf({}, pdf.wstring()), 0u);
    EXPECT_FALSE(fs::exists(pdf)) << "no sheets, no file";

    // An unreadable sheet leaves its page blank; the page is still there.
    EXPECT_EQ(printer.WritePdf({sheet, "<not svg", sheet}, pdf.wstring()), 3u);
    EXPECT_EQ(PdfPageCount(pdf), 3u);

    // The folder "no" is not created, so the file cannot be opened for writing.
    const fs::path missing = m_files.Root() / "no" / "out.pdf";
    try
    {
        printer.WritePdf({sheet}, missing.wstring());
        ADD_FAILURE() << "no folder to write into";
    }
    catch (CWriteError* error)
    {
        // The error is thrown as a pointer, so the handler has to release it.
        CError::Release(error);
    }
    EXPECT_FALSE(fs::exists(missing));
}
} // namespace
