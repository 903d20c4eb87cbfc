// Text measuring over Pango: the fonts behind the names, the 96/72 scale,
// measured rectangles and line breaks.
#include "Drawing/DrawFont.h"
#include "Drawing/DrawingTestSupport.h"
#include "Drawing/TextMeasuringContext.h"

#include <pango/pangocairo.h>

#include <string>
#include <vector>

namespace
{
CFontRecord Record(const std::wstring& face, int64_t points)
{
    CFontRecord record;
    record.height = -points;
    std::copy(face.begin(), face.end(), record.faceName);
    return record;
}

// The family fontconfig gives for a name.
std::string ResolvedFamily(const CDrawFont& font)
{
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* context = pango_font_map_create_context(map);
    PangoFont* loaded = pango_font_map_load_font(map, context, font.GetDescription());
    std::string family;
    if (loaded)
    {
        PangoFontDescription* description = pango_font_describe(loaded);
        family = pango_font_description_get_family(description);
        pango_font_description_free(description);
        g_object_unref(loaded);
    }
    g_object_unref(context);
    return family;
}

class TextMeasuringTest : public ::testing::Test
{
protected:
    std::unique_ptr<CTextMeasuringContext> Begin(double scale)
    {
        auto context = CTextMeasuringContext::Create(scale);
        context->Begin(&m_style, RECT{0, 0, 100, 100});
        return context;
    }
    TestStyle m_style;
};

TEST_F(TextMeasuringTest, ArialMeasuresAsLiberationSans)
{
    EXPECT_EQ(ResolvedFamily(CDrawFont(Record(L"Arial", 10))), "Liberation Sans");
    EXPECT_EQ(ResolvedFamily(CDrawFont(Record(L"Liberation Sans", 10))), "Liberation Sans");

    // Both names measure the same text alike.
    auto context = Begin(1.0);
    const TextExtent arial = context->MeasureText("Site map of example.com");
    context->SelectFont(CDrawFont(Record(L"Liberation Sans", 10)));
    const TextExtent liberation = context->MeasureText("Site map of example.com");
    EXPECT_EQ(arial.width, liberation.width);
    EXPECT_EQ(arial.height, liberation.height);
    context->End();
}

TEST_F(TextMeasuringTest, FontsKeepTheirNameAndSize)
{
    CDrawFont font(Record(L"Liberation Serif", 12));
    EXPECT_EQ(font.GetFamilyName(), "Liberation Serif");
    EXPECT_EQ(font.GetPointSize(), 12.0);
    const CDrawFont copy(font);
    font.Release();
    EXPECT_TRUE(font.IsEmpty());
    EXPECT_EQ(font.GetFamilyName(), "");
    EXPECT_EQ(copy.GetFamilyName(), "Liberation Serif");

    // A size no text engine can use is cut, not overflowed.
    EXPECT_GT(CDrawFont(Record(L"Arial", INT64_C(1) << 40)).GetPointSize(), 1000.0);
}

TEST_F(TextMeasuringTest, PixelsAreFourThirdsOfPoints)
{
    auto points = Begin(1.0);
    auto pixels = Begin(CTextMeasuringContext::kPixelScale);
    EXPECT_FALSE(pixels->IsVector());
    EXPECT_DOUBLE_EQ(pixels->GetScale(), 1.3333333333333333);
    const char* text = "A page title of some length";
    const TextExtent inPoints = points->MeasureText(text);
    const TextExtent inPixels = pixels->MeasureText(text);
    // Liberation Sans at 10 points is about 11.5 points high.
    EXPECT_GE(inPoints.height, 11);
    EXPECT_LE(inPoints.height, 12);
    EXPECT_NEAR(static_cast<double>(inPixels.width), inPoints.width * 4.0 / 3.0, 2.0);
    EXPECT_NEAR(static_cast<double>(inPixels.height), inPoints.height * 4.0 / 3.0, 2.0);
    EXPECT_EQ(pixels->MeasureText("").width, 0);
    points->End();
    pixels->End();
}

TEST_F(TextMeasuringTest, CalculatedRectangles)
{
    auto context = Begin(CTextMeasuringContext::kPixelScale);
    const char* text = "Several words that wrap in a narrow box";
    const TextExtent one = context->MeasureText(text);

    RECT unwrapped{10, 20, 30, 40};
    context->CalcTextRect(text, unwrapped, false);
    EXPECT_EQ(unwrapped.right, 10 + one.width);
    EXPECT_EQ(unwrapped.bottom, 20 + one.height);

    RECT wrapped{10, 20, 90, 40};
    context->CalcTextRect(text, wrapped, true);
    EXPECT_EQ(wrapped.right, 90);
    EXPECT_GE(wrapped.bottom - wrapped.top, 3 * one.height - 2);

    // The wrapped rectangle holds exactly the lines the text breaks into.
    const auto lines = context->BreakLines(text, 0, 80 * 72.0 / 96.0);
    EXPECT_NEAR(static_cast<double>(wrapped.bottom - wrapped.top), lines.size() * one.height,
                lines.size() + 1.0);
    context->End();
}

TEST_F(TextMeasuringTest, LineBreaks)
{
    auto context = Begin(1.0);
    EXPECT_TRUE(context->BreakLines("", 0, 100).empty());

    const auto paragraphs = context->BreakLines("first\nsecond\n", 0, 1000);
    ASSERT_EQ(paragraphs.size(), 2u);
    EXPECT_EQ(paragraphs[0].text, "first");
    EXPECT_EQ(paragraphs[1].text, "second");
    EXPECT_GT(paragraphs[0].ascent, 8.0);
    EXPECT_GT(paragraphs[0].descent, 1.0);

    // A word longer than the width breaks inside; no width still advances.
    const auto word = context->BreakLines("abcdefghijklmnop", 0, 20);
    EXPECT_GT(word.size(), 1u);
    std::string joined;
    for (const TextLine& line : word)
        joined += line.text;
    EXPECT_EQ(joined, "abcdefghijklmnop");
    EXPECT_EQ(context->BreakLines("abc", 0, 0).size(), 3u);
    EXPECT_EQ(context->BreakLines("abc", 0, -5).size(), 3u);

    // Invalid UTF-8 is dropped, not handed to the text engine.
    const auto repaired = context->BreakLines("ok\xFF\xFEok", 0, 1000);
    ASSERT_EQ(repaired.size(), 1u);
    EXPECT_EQ(repaired[0].text, "okok");
    context->End();
}

// The lines' texts without the blanks a line ends with.
std::vector<std::string> LineTexts(const std::vector<TextLine>& lines)
{
    std::vector<std::string> texts;
    for (const TextLine& line : lines)
    {
        std::string text = line.text;
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        texts.push_back(text);
    }
    return texts;
}

// Lines break between words first; a word breaks inside only when it alone
// is wider than the box, and then it starts a line of its own. The width of
// each case is given by texts measured in the same font, so the cases hold
// whatever the font's exact sizes.
TEST_F(TextMeasuringTest, WrapsAtWordsBeforeBreakingOne)
{
    auto context = Begin(1.0);
    const auto width = [&](const char* text)
    { return static_cast<double>(context->MeasureText(text).width); };
    struct Case
    {
        const char* text;
        double width;
        std::vector<std::string> lines; // empty: see the long-word checks
    };
    const Case cases[] = {
        {"Chapter 48. Background",
         std::max(width("Chapter 48."), width("Background")) + 1,
         {"Chapter 48.", "Background"}},
        {"Chapter 48. Background", width("Chapter 48. Background") + 2, {"Chapter 48. Background"}},
        {"one two\nthree", width("one two three") + 2, {"one two", "three"}},
        {"a bb ccc", width("a bb") + 1, {"a bb", "ccc"}},
        {"Chapter Supercalifragilistic", width("Chapter") + 1, {}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.text);
        const auto lines = context->BreakLines(test.text, kTextCentre, test.width);
        const auto texts = LineTexts(lines);
        if (!test.lines.empty())
            EXPECT_EQ(texts, test.lines);
        else
        {
            // The short word keeps its line; the long one starts the next
            // and is cut only into pieces that each fit.
            ASSERT_GE(texts.size(), 3u);
            EXPECT_EQ(texts[0], "Chapter");
            std::string joined;
            for (size_t i = 1; i < texts.size(); ++i)
            {
                EXPECT_LE(width(texts[i].c_str()), test.width + 1) << texts[i];
                joined += texts[i];
            }
            EXPECT_EQ(joined, "Supercalifragilistic");
        }
        // The measured rectangle holds exactly the lines drawn.
        RECT rect{0, 0, static_cast<int64_t>(test.width), 0};
        context->CalcTextRect(test.text, rect, true);
        double height = 0;
        for (const TextLine& line : lines)
            height += line.ascent + line.descent;
        EXPECT_NEAR(static_cast<double>(rect.bottom), height, 1.0);
    }
    context->End();
}

bool SameLines(const std::vector<TextLine>& a, const std::vector<TextLine>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].text != b[i].text || a[i].ascent != b[i].ascent || a[i].descent != b[i].descent ||
            a[i].leading != b[i].leading)
            return false;
    return true;
}

// Texts broken ahead (on threads of their own when there are enough) give
// the lines a context breaking them at the draw gives, in every case the
// draw meets: words that wrap, words too wide, paragraphs, invalid UTF-8,
// empty texts, several widths and flags, a text asked for twice, and texts
// of an earlier batch asked for after a later one; a text asked for in
// another font, width or flags than the one broken ahead is broken afresh.
TEST_F(TextMeasuringTest, LinesBrokenAheadAreTheLinesBrokenAtTheDraw)
{
    const char* const texts[] = {
        "Chapter 48. Background",
        "Supercalifragilisticexpialidocious",
        "one two\nthree",
        "ok\xFF\xFEok",
        "",
        "a bb ccc dddd eeeee",
        "Appendix F. Additional Supplied Modules and Extensions",
        "9.7.3. POSIX",
    };
    const double widths[] = {20, 60, 95.5, 400};
    const int flags[] = {0, kTextCentre};
    std::vector<CTextMeasuringContext::LineBreakRequest> requests;
    for (int repeat = 0; repeat < 4; ++repeat)
        for (const char* text : texts)
            for (const double width : widths)
                requests.push_back({std::string(text) + (repeat > 0 ? " " + std::to_string(repeat) : ""),
                                    flags[requests.size() % 2], width});
    // The same text, flags and width again in one batch.
    for (size_t again = 0; again < 5; ++again)
        requests.push_back(requests[again]);
    ASSERT_GE(requests.size(), 64u) << "enough for the threads";

    auto reference = Begin(1.0);
    auto ahead = Begin(1.0);
    ahead->BreakLinesAhead(requests);
    for (const auto& request : requests)
    {
        SCOPED_TRACE(request.text + " at " + std::to_string(request.width));
        const auto expected = reference->BreakLines(request.text.c_str(), request.flags, request.width);
        EXPECT_TRUE(
            SameLines(ahead->BreakLines(request.text.c_str(), request.flags, request.width), expected));
    }

    // A later batch keeps the lines of the one before.
    std::vector<CTextMeasuringContext::LineBreakRequest> later = requests;
    for (auto& request : later)
        request.text += " later";
    ahead->BreakLinesAhead(later);
    for (const auto& batch : {requests, later})
        for (const auto& request : batch)
        {
            SCOPED_TRACE(request.text + " after a later batch at " + std::to_string(request.width));
            EXPECT_TRUE(SameLines(ahead->BreakLines(request.text.c_str(), request.flags, request.width),
                                  reference->BreakLines(request.text.c_str(), request.flags, request.width)));
        }

    // Other flags, widths and fonts than those asked for ahead.
    const auto& first = requests.front();
    EXPECT_TRUE(SameLines(ahead->BreakLines(first.text.c_str(), first.flags ^ kTextRight, first.width),
                          reference->BreakLines(first.text.c_str(), first.flags ^ kTextRight, first.width)));
    EXPECT_TRUE(SameLines(ahead->BreakLines(first.text.c_str(), first.flags, 33),
                          reference->BreakLines(first.text.c_str(), first.flags, 33)));
    const CDrawFont large(Record(L"Liberation Serif", 30));
    ahead->SelectFont(large);
    reference->SelectFont(large);
    for (const auto& request : requests)
    {
        SCOPED_TRACE(request.text + " larger at " + std::to_string(request.width));
        EXPECT_TRUE(SameLines(ahead->BreakLines(request.text.c_str(), request.flags, request.width),
                              reference->BreakLines(request.text.c_str(), request.flags, request.width)));
    }
    ahead->End();
    reference->End();
}
} // namespace
