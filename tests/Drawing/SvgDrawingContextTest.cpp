// The SVG drawing: what each operation writes, text laid out in lines within
// its box, images as data, and drawings that xmllint accepts and
// rsvg-convert renders.
#include "Drawing/DrawBitmap.h"
#include "Drawing/DrawFont.h"
#include "Drawing/DrawingTestSupport.h"
#include "Foundation/Text/TextConversion.h"

#include <cmath>
#include <fstream>
#include <numbers>

namespace
{
namespace fs = std::filesystem;

// Gives every test a fresh home folder and drawing, so clip numbers start again at cp-1 in each of
// them.
class SvgDrawingContextTest : public ::testing::Test
{
protected:
    // Begins a drawing of 800 by 600 without a style.
    void BeginPlain() { m_svg.Context().Begin(nullptr, RECT{0, 0, 800, 600}); }
    // Picks out the text elements, because each drawn text is followed by a clipPath sibling that
    // would otherwise be the last child.
    std::vector<std::string> TextChildren()
    {
        std::vector<std::string> texts;
        for (const std::string& child : m_svg.Children())
            if (child.starts_with("<text"))
                texts.push_back(child);
        return texts;
    }

    TestHome m_home;
    SvgDrawing m_svg;
};

TEST_F(SvgDrawingContextTest, TheRootCarriesTheStyleFontAndColour)
{
    TestStyle style;
    style.family = "Helvetica";
    style.size = 10;
    m_svg.Context().Begin(&style, RECT{0, 0, 800, 600});
    m_svg.Context().End();
    // The style's colour is kNoColour, and the root then gets black. Texts and fills that match
    // the root's values can leave them out.
    EXPECT_EQ(
        SvgDrawing::Text(m_svg.Root()),
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "width=\"800.000000\" height=\"600.000000\" font-size=\"10.000000pt\" font-family=\"Helvetica\" "
        "fill=\"#000000\"/>");
}

TEST_F(SvgDrawingContextTest, WithoutAStyleTheRootHasOnlyItsSize)
{
    // The size is right minus left and bottom minus top, 110 - 10 = 100 and 70 - 20 = 50; the
    // origin 10, 20 leaves no trace. The root is read here before End, so an open drawing can be
    // looked at too.
    m_svg.Context().Begin(nullptr, RECT{10, 20, 110, 70});
    EXPECT_EQ(SvgDrawing::Text(m_svg.Root()), "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                              "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                                              "width=\"100.000000\" height=\"50.000000\"/>");
}

TEST_F(SvgDrawingContextTest, ShapesWriteTheirElements)
{
    BeginPlain();
    CSvgDrawingContext& dc = m_svg.Context();
    const DrawPoint triangle[] = {{0, 0}, {10, 0}, {10, 10}};
    // The cases run in order on one context, and pen, brush and pen position carry over from one
    // to the next. The dashed polygon, for example, has its white fill from the case before it.
    // Moving or removing a case can change what later ones expect.
    const struct
    {
        const char* what;
        std::function<void()> draw;
        const char* element;
    } cases[] = {
        {"frame",
         [&] {
             // Coordinates are shifted by half a pixel, 10 to 10.5, while width and height stay
             // whole.
             dc.FrameRect(RECT{10, 20, 110, 70}, 0x808080);
         },
         "<rect x=\"10.500000\" y=\"20.500000\" width=\"100.000000\" height=\"50.000000\" fill=\"none\" "
         "stroke=\"#808080\" stroke-width=\"1\"/>"},
        {"red fill",
         [&] {
             // The lowest byte is red, so 0x0000FF is written as #ff0000.
             dc.FillRect(RECT{0, 0, 5, 5}, 0x0000FF);
         },
         "<rect x=\"0.500000\" y=\"0.500000\" width=\"5.000000\" height=\"5.000000\" fill=\"#ff0000\"/>"},
        {"fill in the text colour",
         [&] {
             // Black needs no fill attribute: this root sets none, and SVG fills with black by
             // default.
             dc.FillRect(RECT{0, 0, 5, 5}, 0x000000);
         },
         "<rect x=\"0.500000\" y=\"0.500000\" width=\"5.000000\" height=\"5.000000\"/>"},
        {"no fill",
         [&] {
             // No colour has to be written out as "none", since leaving the attribute away would
             // mean black.
             dc.FillRect(RECT{0, 0, 5, 5}, kNoColour);
         },
         "<rect x=\"0.500000\" y=\"0.500000\" width=\"5.000000\" height=\"5.000000\" fill=\"none\"/>"},
        {"rectangle in the brush",
         [&]
         {
             dc.SelectBrush(0x00FF00);
             dc.Rectangle(RECT{1, 2, 3, 4});
         },
         "<rect x=\"1.500000\" y=\"2.500000\" width=\"2.000000\" height=\"2.000000\" fill=\"#00ff00\"/>"},
        {"shadow",
         [&] {
             dc.FillRectWithShadow(RECT{0, 0, 10, 10}, 4);
         },
         "<rect x=\"0.500000\" y=\"0.500000\" width=\"10.000000\" height=\"10.000000\" fill=\"none\" "
         "style=\"box-shadow: 10px 5px 5px #eee;\"/>"},
        {"polygon without pen",
         [&]
         {
             dc.SelectBrush(0xFFFFFF);
             // Without a pen the stroke attributes are left out altogether.
             dc.SelectNullPen();
             dc.Polygon(triangle, 3);
         },
         "<polygon points=\"0.500000,0.500000 10.500000,0.500000 10.500000,10.500000 \" fill=\"#ffffff\"/>"},
        {"polygon with a dashed pen",
         [&]
         {
             // The dash lengths follow the pen width: width 2 gives "2, 2", and the dotted pen of
             // width 1 below gives "1, 1".
             dc.SelectPen(kPenDashed, 2, 0);
             dc.Polygon(triangle, 3);
         },
         "<polygon points=\"0.500000,0.500000 10.500000,0.500000 10.500000,10.500000 \" fill=\"#ffffff\" "
         "stroke=\"#000000\" stroke-width=\"2\" stroke-dasharray=\"2, 2\"/>"},
        {"ellipse with a dotted pen",
         [&]
         {
             dc.SelectPen(kPenDotted, 1, 0xCCCCCC);
             // The centre keeps its fraction, 11 / 2 + 0.5 = 6 and 7 / 2 + 0.5 = 4, while the
             // radii are cut to whole numbers, 5 and 3.
             dc.Ellipse(RECT{0, 0, 11, 7});
         },
         "<ellipse cx=\"6.000000\" cy=\"4.000000\" rx=\"5\" ry=\"3\" fill=\"#ffffff\" stroke=\"#cccccc\" "
         "stroke-width=\"1\" stroke-dasharray=\"1, 1\"/>"},
        {"ellipse without pen",
         [&]
         {
             dc.SelectNullPen();
             dc.Ellipse(RECT{0, 0, 10, 10});
         },
         "<ellipse cx=\"5.500000\" cy=\"5.500000\" rx=\"5\" ry=\"5\" fill=\"#ffffff\"/>"},
        {"line",
         [&]
         {
             dc.SelectPen(kPenSolid, 3, 0x112233);
             // MoveTo stores the position, and the element appears with LineTo. LineTo then leaves
             // the position at its end, so the next case starts at 30, 40.
             dc.MoveTo(1, 2);
             dc.LineTo(30, 40);
         },
         "<line stroke=\"#332211\" stroke-width=\"3\" x1=\"1.500000\" y1=\"2.500000\" x2=\"30.500000\" "
         "y2=\"40.500000\"/>"},
        {"line on from the pen position", [&] { dc.LineTo(50, 40); },
         "<line stroke=\"#332211\" stroke-width=\"3\" x1=\"30.500000\" y1=\"40.500000\" x2=\"50.500000\" "
         "y2=\"40.500000\"/>"},
        {"line through negative and large coordinates",
         [&]
         {
             dc.SelectPen(kPenSolid, 12, 0xA0B0FE);
             dc.MoveTo(-1, -30);
             // The large x does not fit in 32 bits, so coordinates have to stay 64 bits wide up to
             // the text. Adding the half pixel to -1 gives -0.5.
             dc.LineTo(1234567890123, 0);
         },
         "<line stroke=\"#feb0a0\" stroke-width=\"12\" x1=\"-0.500000\" y1=\"-29.500000\" "
         "x2=\"1234567890123.500000\" y2=\"0.500000\"/>"},
        {"quarter pie",
         [&]
         {
             dc.SelectNullPen();
             dc.SelectBrush(0x0000FF);
             // The box gives centre 50, 50 and radius 50. Angle 0 is the point 100, 50, and a
             // quarter turn is 50, 100, because y grows downwards. Pies are written without the
             // half-pixel shift.
             dc.Pie(RECT{0, 0, 100, 100}, 0, std::numbers::pi / 2);
         },
         "<path d=\"M 50,50 L 100,50 A 50,50,0,0,0,50,100 L 50,50 \" fill=\"#ff0000\"/>"},
        {"large pie",
         [&] {
             // An angle of more than half a turn sets the large-arc flag, the 1 in "0,1,0". The
             // end point is 50, 0.
             dc.Pie(RECT{0, 0, 100, 100}, 0, 1.5 * std::numbers::pi);
         },
         "<path d=\"M 50,50 L 100,50 A 50,50,0,1,0,50,0 L 50,50 \" fill=\"#ff0000\"/>"},
        {"pie of no angle",
         [&] {
             // Angles that are not finite put both arc points on the centre, so neither "nan" nor
             // "inf" reaches the path data.
             dc.Pie(RECT{0, 0, 100, 100}, std::nan(""), 1.0 / 0.0);
         },
         "<path d=\"M 50,50 L 50,50 A 50,50,0,0,0,50,50 L 50,50 \" fill=\"#ff0000\"/>"},
    };
    for (const auto& c : cases)
    {
        c.draw();
        // Each case ends with one new element under the root, so looking at the last child is
        // enough.
        EXPECT_EQ(m_svg.LastChild(), c.element) << c.what;
    }
    const size_t count = m_svg.Children().size();
    // Clip exclusion and moving the pen write no element, hence the unchanged count.
    dc.ExcludeClipRect(RECT{0, 0, 1, 1});
    dc.MoveTo(5, 5);
    EXPECT_EQ(m_svg.Children().size(), count);
    dc.End();
    ExpectRenderableSvg(m_svg.Document(), m_home.Root(), "shapes");
}

TEST_F(SvgDrawingContextTest, LinksHoldWhatIsDrawnInside)
{
    BeginPlain();
    CSvgDrawingContext& dc = m_svg.Context();
    // The attribute named "bad name" is dropped because a space cannot be part of an XML name.
    // Class is written before target although it was given after it.
    dc.BeginLink("page.htm?a=1&b=2", "A \"page\" <label>",
                 {{L"target", "_blank"}, {L"class", "node"}, {L"bad name", "dropped"}});
    dc.FillRect(RECT{0, 0, 10, 10}, 0x0000FF);
    dc.EndLink();
    // An empty label gives no aria-label attribute, and the null label below behaves the same.
    dc.BeginLink("other.htm", "", {});
    dc.EndLink();
    // The control character is removed from the address, as XML 1.0 does not allow it even in
    // escaped form.
    dc.BeginLink("ctl\x01.htm", nullptr, {});
    dc.EndLink();
    // After EndLink shapes go to the root again, so this rectangle must not end up inside the last
    // link.
    dc.FillRect(RECT{20, 0, 30, 10}, 0x00FF00);
    dc.End();
    EXPECT_EQ(
        m_svg.Children(),
        (std::vector<std::string>{
            "<a href=\"page.htm?a=1&amp;b=2\" aria-label=\"A &quot;page&quot; &lt;label&gt;\" class=\"node\" "
            "target=\"_blank\"><rect x=\"0.500000\" y=\"0.500000\" width=\"10.000000\" height=\"10.000000\" "
            "fill=\"#ff0000\"/></a>",
            "<a href=\"other.htm\"/>",
            "<a href=\"ctl.htm\"/>",
            "<rect x=\"20.500000\" y=\"0.500000\" width=\"10.000000\" height=\"10.000000\" "
            "fill=\"#00ff00\"/>",
        }));
    ExpectRenderableSvg(m_svg.Document(), m_home.Root(), "links");
}

TEST_F(SvgDrawingContextTest, ASingleLineOfText)
{
    TestStyle style;
    m_svg.Context().Begin(&style, RECT{0, 0, 400, 100});
    // The baseline is the top plus the ascent, 20 + 12 = 32. The clip rectangle starts one pixel
    // further left and up, at 9, 19, and is one larger each way, 201 by 61, so its right and
    // bottom edges stay at 210 and 80.
    m_svg.Context().DrawText("Home page", RECT{10, 20, 210, 80}, 0);
    m_svg.Context().End();
    // Liberation Sans at 10 points: ascent 12 and descent 2 pixels.
    EXPECT_EQ(m_svg.Children(),
              (std::vector<std::string>{
                  "<text clip-path=\"url(#cp-1)\" x=\"10\" y=\"32\"><tspan x=\"10\">Home page</tspan></text>",
                  "<clipPath id=\"cp-1\"><rect x=\"9\" y=\"19\" width=\"201\" height=\"61\"/></clipPath>",
              }));
    ExpectRenderableSvg(m_svg.Document(), m_home.Root(), "single-line");
}

TEST_F(SvgDrawingContextTest, TextFlagsPlaceTheLines)
{
    TestStyle style;
    m_svg.Context().Begin(&style, RECT{0, 0, 400, 200});
    // Centred text is anchored at (100 + 300) / 2 = 200 and right-aligned text at 300. Top text
    // has its baseline at 40 + 12 = 52, and bottom text at 140 less the descent of 2, which is
    // 138. Where two flags compete, right wins over centre and bottom over vertical centre; the
    // unknown flag 0x8000 changes nothing.
    const RECT box{100, 40, 300, 140};
    const struct
    {
        int flags;
        const char* start;
    } cases[] = {
        {kTextCentre,
         "<text clip-path=\"url(#cp-1)\" x=\"100\" y=\"52\"><tspan x=\"200.000000\" text-anchor=\"middle\">"},
        {kTextRight,
         "<text clip-path=\"url(#cp-2)\" x=\"100\" y=\"52\"><tspan x=\"300\" text-anchor=\"end\">"},
        {kTextCentre | kTextRight,
         "<text clip-path=\"url(#cp-3)\" x=\"100\" y=\"52\"><tspan x=\"300\" text-anchor=\"end\">"},
        // (140 - (40 + 12 + 2 + 0)) / 2 = 43 below the top baseline.
        {kTextVCentre, "<text clip-path=\"url(#cp-4)\" x=\"100\" y=\"95\"><tspan x=\"100\">"},
        {kTextBottom | kTextVCentre, "<text clip-path=\"url(#cp-5)\" x=\"100\" y=\"138\"><tspan x=\"100\">"},
        {0x8000, "<text clip-path=\"url(#cp-6)\" x=\"100\" y=\"52\"><tspan x=\"100\">"},
    };
    for (const auto& c : cases)
    {
        m_svg.Context().DrawText("Text", box, c.flags);
        // Clip numbers rise by one with each text drawn, so the expected cp-1 to cp-6 depend on
        // the order of the cases.
        EXPECT_TRUE(TextChildren().back().starts_with(c.start)) << c.flags << ": " << TextChildren().back();
    }
    // Empty text draws nothing and uses no clip number.
    const size_t count = m_svg.Children().size();
    m_svg.Context().DrawText("", box, 0);
    EXPECT_EQ(m_svg.Children().size(), count);
    // The six cases used cp-1 to cp-6, so getting cp-7 here proves that the empty text took no
    // number.
    m_svg.Context().DrawText("Next", box, 0);
    EXPECT_NE(TextChildren().back().find("cp-7"), std::string::npos);
    m_svg.Context().End();
}

TEST_F(SvgDrawingContextTest, AHaloStrokesBehindTheText)
{
    TestStyle style;
    style.colour = 0x0000FF;
    m_svg.Context().Begin(&style, RECT{0, 0, 400, 100});
    // The colour differs from the root's red, so the text carries a fill of its own.
    m_svg.Context().SetTextColour(0x00FF00);
    // With paint-order "stroke" the white outline is painted before the fill; in SVG's default
    // order it would cover the edges of the letters.
    m_svg.Context().DrawTextWithHalo("Halo", RECT{0, 0, 200, 50}, 0);
    m_svg.Context().End();
    EXPECT_TRUE(TextChildren().front().starts_with(
        "<text clip-path=\"url(#cp-1)\" x=\"0\" y=\"12\" fill=\"#00ff00\" stroke=\"#ffffff\" "
        "stroke-width=\"2\" "
        "paint-order=\"stroke\" stroke-opacity=\"0.75\"><tspan x=\"0\">Halo</tspan>"))
        << TextChildren().front();
    ExpectRenderableSvg(m_svg.Document(), m_home.Root(), "halo");
}

TEST_F(SvgDrawingContextTest, ASelectedFontIsWrittenWhereItDiffersFromTheRoot)
{
    TestStyle style;
    m_svg.Context().Begin(&style, RECT{0, 0, 400, 100});
    CFontRecord record;
    // The negative height of 14 comes out as a font size of 14 points, matching how TestStyle
    // fills its record.
    record.height = -14;
    const std::wstring face = L"Liberation Serif";
    // std::copy adds no terminating zero, so where the name ends depends on what the record held
    // before.
    std::copy(face.begin(), face.end(), record.faceName);
    m_svg.Context().SelectFont(CDrawFont(record));
    // The larger font also moves the baseline: its ascent puts y at 16, where the style's font
    // would give 12.
    m_svg.Context().DrawText("Serif", RECT{0, 0, 200, 50}, 0);
    m_svg.Context().End();
    EXPECT_TRUE(
        TextChildren().front().starts_with("<text clip-path=\"url(#cp-1)\" x=\"0\" y=\"16\" "
                                           "font-size=\"14.000000pt\" font-family=\"Liberation Serif\">"))
        << TextChildren().front();
}

TEST_F(SvgDrawingContextTest, LongTextWrapsWithinItsBox)
{
    TestStyle style;
    m_svg.Context().Begin(&style, RECT{0, 0, 400, 400});
    // The box is 120 pixels wide, too narrow for the title on one line, and 360 high, which leaves
    // room for the lines it breaks into.
    const RECT box{20, 20, 140, 380};
    const char* text = "A rather long page title that cannot fit on one line of the node box";
    m_svg.Context().DrawText(text, box, kTextCentre);

    // The node belongs to the tree that Root() read and is gone after the next Root() or
    // TextChildren() call. The loop over the spans must therefore finish before the checks further
    // down.
    xmlNodePtr textElement = nullptr;
    for (xmlNodePtr child = m_svg.Root()->children; child; child = child->next)
        if (xmlStrEqual(child->name, reinterpret_cast<const xmlChar*>("text")))
            textElement = child;
    ASSERT_NE(textElement, nullptr);
    std::string joined;
    int lines = 0;
    for (xmlNodePtr span = textElement->children; span; span = span->next, ++lines)
    {
        // libxml2 returns an allocated copy, which has to be freed with xmlFree once the string
        // has taken its text.
        xmlChar* content = xmlNodeGetContent(span);
        std::string line = reinterpret_cast<const char*>(content);
        xmlFree(content);
        // Joined before trimming: the space at a break stays at the end of its line, so the lines
        // together give back the original text exactly.
        joined += line;
        // The space at a break may reach past the box edge, so the width is measured without it.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        EXPECT_LE(m_svg.Context().MeasureText(line.c_str()).width, box.right - box.left) << line;
        // The first line stands at the text's own y, and later lines move down from the one before
        // by dy.
        EXPECT_EQ(xmlHasProp(span, reinterpret_cast<const xmlChar*>("dy")) != nullptr, lines > 0);
    }
    EXPECT_GE(lines, 3);
    EXPECT_EQ(joined, text);

    // The measured box is as tall as the lines drawn.
    RECT measured = box;
    // Measuring keeps the width and sets the bottom. A line is about 12 + 2 = 14 pixels high, and
    // the bounds leave room for rounding: three lines may measure from 39 to 46.
    m_svg.Context().CalcTextRect(text, measured, true);
    EXPECT_EQ(measured.right, box.right);
    EXPECT_GE(measured.bottom - measured.top, 14 * lines - lines);
    EXPECT_LE(measured.bottom - measured.top, 15 * lines + 1);

    // A single-line flag, and a box too low for a second line, keep one line.
    m_svg.Context().DrawText(text, box, kTextSingleLine);
    // When the first and the last "<tspan" are at the same position, there is just one line.
    EXPECT_EQ(TextChildren().back().find("<tspan", 10), TextChildren().back().rfind("<tspan"));
    // This box is 25 pixels high, and two lines would need about 28.
    m_svg.Context().DrawText(text, RECT{20, 20, 140, 45}, 0);
    EXPECT_EQ(TextChildren().back().find("<tspan", 10), TextChildren().back().rfind("<tspan"));
    m_svg.Context().End();
    ExpectRenderableSvg(m_svg.Document(), m_home.Root(), "wrapped");
}

TEST_F(SvgDrawingContextTest, HostileTextStaysWellFormed)
{
    TestStyle style;
    // The quotes in the name could end the attribute early. The name first becomes a CSS string,
    // with each quote written as \22 and a space, and the string's own outer quotes are then
    // escaped for XML as &quot;.
    style.family = "Evil\" onload=\"x";
    m_svg.Context().Begin(&style, RECT{0, 0, 400, 100});
    // Text is taken literally, so "&amp;" in the input becomes "&amp;amp;". Control characters and
    // bytes that are not valid UTF-8 disappear, which leaves two spaces between "bad" and "utf",
    // while the four-byte character is kept.
    m_svg.Context().DrawText("<b>&amp;\x01\x1F bad \xFF\xFE utf \xF0\x9F\x98\x80", RECT{0, 0, 400, 100}, 0);
    m_svg.Context().End();
    EXPECT_NE(SvgDrawing::Text(m_svg.Root()).find("font-family=\"&quot;Evil\\22  onload=\\22 x&quot;\""),
              std::string::npos)
        << SvgDrawing::Text(m_svg.Root());
    EXPECT_NE(TextChildren().front().find("&lt;b&gt;&amp;amp; bad  utf \xF0\x9F\x98\x80"), std::string::npos)
        << TextChildren().front();
    ExpectRenderableSvg(m_svg.Document(), m_home.Root(), "hostile");
}

TEST_F(SvgDrawingContextTest, ImagesAreEmbeddedAsData)
{
    BeginPlain();
    CDrawBitmap withTwin;
    // The bitmap has a vector twin, and the drawing embeds that file in preference to the pixels.
    withTwin.LoadResourceBitmap(L"Map/errNotFound.png", true);
    ASSERT_FALSE(withTwin.IsEmpty());
    ASSERT_FALSE(withTwin.m_svgPath.empty());
    m_svg.Context().DrawImage(withTwin, RECT{0, 0, 32, 32});
    const std::string image = m_svg.LastChild();
    EXPECT_TRUE(image.starts_with("<image href=\"data:image/svg+xml;base64,PD94bWwg") ||
                image.starts_with("<image href=\"data:image/svg+xml;base64,PHN2Zy"))
        << image.substr(0, 60);
    EXPECT_TRUE(
        image.ends_with("\" x=\"0.500000\" y=\"0.500000\" width=\"32.000000\" height=\"32.000000\"/>"));

    // Without a twin the image itself, as PNG.
    CDrawBitmap pngOnly = withTwin;
    pngOnly.m_svgPath.clear();
    // The flag adds a frame after the image, so the image is the second child from the end. With
    // no pen selected the frame is grey.
    m_svg.Context().DrawImageFlags(pngOnly, RECT{40, 0, 72, 32}, 1);
    const auto children = m_svg.Children();
    ASSERT_GE(children.size(), 2u);
    EXPECT_TRUE(children[children.size() - 2].starts_with("<image href=\"data:image/png;base64,iVBORw0KGgo"));
    EXPECT_EQ(children.back(),
              "<rect x=\"40.500000\" y=\"0.500000\" width=\"32.000000\" height=\"32.000000\" "
              "fill=\"none\" stroke=\"#808080\" stroke-width=\"1\"/>");

    // Once a pen is selected the frame takes its colour, so the next image is framed in red.
    m_svg.Context().SelectPen(kPenSolid, 1, 0x0000FF);
    // The alpha runs from 0 to 255, and 128 / 255 is written as 0.501961.
    m_svg.Context().DrawImageAlpha(pngOnly, RECT{80, 0, 112, 32}, 1, 128);
    const auto more = m_svg.Children();
    EXPECT_TRUE(more[more.size() - 2].ends_with("height=\"32.000000\" opacity=\"0.501961\"/>"));
    EXPECT_NE(more.back().find("stroke=\"#ff0000\""), std::string::npos);

    // A twin that cannot be read, or no image at all, gives an empty href.
    CDrawBitmap missing = withTwin;
    // The copy still has its image, yet a twin path that cannot be read does not fall back to PNG.
    // The element is written all the same, with its place and size.
    missing.m_svgPath = (m_home.Root() / "gone.svg").wstring();
    m_svg.Context().DrawImage(missing, RECT{0, 40, 10, 50});
    EXPECT_TRUE(m_svg.LastChild().starts_with("<image href=\"\" x="));
    m_svg.Context().DrawImage(CDrawBitmap(), RECT{0, 40, 10, 50});
    EXPECT_TRUE(m_svg.LastChild().starts_with("<image href=\"\" x="));
    m_svg.Context().End();
    ExpectRenderableSvg(m_svg.Document(), m_home.Root(), "images");
}

// Begin is not called here, so there is no font to measure with and no root to draw into.
// Measuring leaves the rectangle as it was, drawing writes nothing, and the questions about the
// kind of context and its scale are still answered.
TEST_F(SvgDrawingContextTest, OutsideADrawingNothingIsMeasured)
{
    RECT rect{1, 2, 3, 4};
    m_svg.Context().CalcTextRect("text", rect, false);
    EXPECT_EQ(rect.right, 3);
    EXPECT_EQ(rect.bottom, 4);
    EXPECT_EQ(m_svg.Context().MeasureText("text").width, 0);
    m_svg.Context().DrawText("text", rect, 0);
    m_svg.Context().FillRect(rect, 0);
    EXPECT_EQ(m_svg.Root(), nullptr);
    EXPECT_TRUE(m_svg.Context().IsVector());
    EXPECT_EQ(m_svg.Context().GetScale(), 1.0);
}
} // namespace
