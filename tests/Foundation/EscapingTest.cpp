/*
 * Checks the text helpers that escape for XML, HTML and URLs, and the converter from light markup
 * to HTML. Most tests run a table of input, mode and expected output through one function. They
 * also fix what happens to null, control characters and broken UTF-8, which are dropped instead of
 * being passed on.
 */
#include "Foundation/Text/Escaping.h"
#include "Foundation/Text/RichText.h"
#include "Foundation/Text/TextConversion.h"

#include <gtest/gtest.h>

TEST(Escaping, EscapeXml)
{
    struct Case
    {
        const char* text;
        int mode;
        const char* expected;
    };
    // Markup characters become decimal references. ASCII mode drops bytes outside ASCII as well as
    // 0x7F, while UTF-8 mode keeps both. Tab, line feed and carriage return stay in either mode.
    // Literals are split before "b" because it would otherwise be read as another hex digit.
    const Case cases[] = {
        {"caf\xC3\xA9<", kEscapeXmlAscii, "caf&#60;"},
        {"caf\xC3\xA9<", kEscapeXmlUtf8, "caf\xC3\xA9&#60;"},
        {"\"&'<>", kEscapeXmlUtf8, "&#34;&#38;&#39;&#60;&#62;"},
        {"a\tb\nc\rd", kEscapeXmlUtf8, "a\tb\nc\rd"},
        {"a\x01\x08\x0B\x1F"
         "b",
         kEscapeXmlUtf8, "ab"},
        {"a\x7F"
         "b",
         kEscapeXmlUtf8,
         "a\x7F"
         "b"},
        {"a\x7F"
         "b",
         kEscapeXmlAscii, "ab"},
        // A UTF-8 encoded surrogate is not valid UTF-8 and is dropped...
        {"a\xED\xA0\x80"
         "b",
         kEscapeXmlUtf8, "ab"},
        // ...while a supplementary character, the proper form of a pair, stays.
        {"\xF0\x9F\x98\x80", kEscapeXmlUtf8, "\xF0\x9F\x98\x80"},
        {"\xF0\x9F\x98\x80", kEscapeXmlAscii, ""},
        {"a\xC3"
         "b",
         kEscapeXmlUtf8, "ab"}, // a cut sequence
        {"", kEscapeXmlUtf8, ""},
    };
    for (const Case& c : cases)
    {
        const utfstring result = EscapeXml(c.text, c.mode);
        EXPECT_EQ(result, c.expected) << c.text << " mode " << c.mode;
        EXPECT_TRUE(IsValidUtf8(result));
    }
    EXPECT_EQ(EscapeXml(nullptr, 1), "");
}

TEST(Escaping, EscapeXmlOfWideSurrogates)
{
    // Lone surrogates in wide text never reach the output as bytes.
    const wchar_t text[] = {L'x', static_cast<wchar_t>(0xD83D), L'<', 0};
    const utfstring result = EscapeXml(OsToUtf8(text).c_str(), kEscapeXmlUtf8);
    EXPECT_TRUE(IsValidUtf8(result));
    EXPECT_EQ(result.substr(0, 1), "x");
    // The "<" after the lone surrogate must still be there and escaped; what takes the surrogate's
    // place is left open.
    EXPECT_EQ(result.substr(result.size() - 5), "&#60;");
}

TEST(Escaping, HtmlEscape)
{
    // Named entities are expected here, unlike the decimal references of EscapeXml.
    EXPECT_EQ(HtmlEscape("\"&'<>"), "&quot;&amp;&apos;&lt;&gt;");
    EXPECT_EQ(HtmlEscape("a\tb\n\x01\x1F"
                         "c\xC3\xA9"),
              "a\tb\nc\xC3\xA9");
    EXPECT_EQ(HtmlEscape(nullptr), "");
}

TEST(Escaping, PercentEncode)
{
    struct Case
    {
        const char* text;
        int mode;
        const char* expected;
        bool hadEscapes;
    };
    // A percent sign followed by two hex digits is kept as an existing escape, in its own letter
    // case, and sets the flag. Otherwise the sign itself is encoded, so "%4" becomes "%254". New
    // escapes use lowercase digits. Query mode keeps reserved characters such as "/" and "?",
    // reserved mode encodes them, and lenient mode leaves "<" and non-ASCII letters alone.
    const Case cases[] = {
        {"Version 13.1 (Build 22C65)", kPercentEncodeQuery, "Version%2013.1%20(Build%2022C65)", false},
        {"Linux 6.1.0-18-amd64 (#1 SMP)", kPercentEncodeQuery, "Linux%206.1.0-18-amd64%20(#1%20SMP)", false},
        {"%41b", kPercentEncodeQuery, "%41b", true},
        {"%4", kPercentEncodeQuery, "%254", false},
        {"%zz", kPercentEncodeQuery, "%25zz", false},
        {"a-._~Z09", kPercentEncodeReserved, "a-._~Z09", false},
        {"!#$&'()*+,/:;=?@", kPercentEncodeQuery, "!#$&'()*+,/:;=?@", false},
        {"!#$&'()*+,/:;=?@", kPercentEncodeReserved, "%21%23%24%26%27%28%29%2a%2b%2c%2f%3a%3b%3d%3f%40",
         false},
        {"[a]\"<>\\^`{|}", kPercentEncodeQuery, "%5ba%5d%22%3c%3e%5c%5e%60%7b%7c%7d", false},
        {"caf\xC3\xA9", kPercentEncodeQuery, "caf%c3%a9", false},
        {"a b<\xC3\xA9", kPercentEncodeLenient, "a%20b<\xC3\xA9", false},
        {"a\xFF"
         "b",
         kPercentEncodeLenient, "ab", false}, // made valid UTF-8
        {"%C3%A9", kPercentEncodeReserved, "%C3%A9", true},
    };
    for (const Case& c : cases)
    {
        // Starts as the opposite of the expected value, so the check fails if the call does not
        // write the flag.
        bool hadEscapes = !c.hadEscapes;
        EXPECT_EQ(PercentEncode(c.text, c.mode, &hadEscapes), c.expected) << c.text << " mode " << c.mode;
        EXPECT_EQ(hadEscapes, c.hadEscapes) << c.text;
    }
    // Null input must also clear the flag.
    bool hadEscapes = true;
    EXPECT_EQ(PercentEncode(nullptr, 0, &hadEscapes), "");
    EXPECT_FALSE(hadEscapes);
}

TEST(Escaping, AppendText)
{
    utfstring text = "a";
    AppendText(text, "bc");
    // Appending null leaves the text as it was.
    AppendText(text, nullptr);
    EXPECT_EQ(text, "abc");
}

TEST(RichText, Spans)
{
    // Expected start of the colour sample placed before an rgb(...) code span. It ends inside the
    // fill attribute, so each case adds the colour text, closes the tags and repeats that text as
    // visible content.
    const std::string swatch = " <svg width='0.8em' height='0.8em' viewBox='0 0 10 10'><rect x='0.5' y='0.5' "
                               "width='9' height='9' stroke='#000' stroke-width='0.5' fill='";
    struct Case
    {
        const char* text;
        int flags;
        std::string expected;
    };
    // Asterisks with spaces on both sides stay plain text. A backslash makes the next asterisk
    // literal, is dropped at the end of the text, and is kept inside code. In the rgb case with
    // quotes, escaping them as &#39; keeps them from ending the single-quoted fill attribute.
    const Case cases[] = {
        {"a **bold** b", 0, "a <strong>bold</strong> b"},
        {"an *emphasis* here", 0, "an <em>emphasis</em> here"},
        {"`a*b`", 0, "<code>a*b</code>"},
        {"`a**b`", 0, "<code>a**b</code>"},
        {"**outer *inner* x**", 0, "<strong>outer <em>inner</em> x</strong>"},
        {"2 * 3", 0, "2 * 3"},
        {"2 ** 3", 0, "2 ** 3"},
        {"\\*not\\* emphasis", 0, "*not* emphasis"},
        {"`a\\b`", 0, "<code>a\\b</code>"},
        {"trailing\\", 0, "trailing"},
        {"x < *y*", 0, "x &#60; <em>y</em>"},
        // Left open: the escaped text comes back without markup...
        {"an *open emphasis & more", 0, "an *open emphasis &#38; more"},
        {"`open code", 0, "`open code"},
        // ...unless asked to keep the conversion.
        {"an *open", kRichTextKeepUnbalanced, "an <em>open"},
        {"a\n\nb", 0, "a\n\nb"},
        {"a\n\nb", kRichTextParagraphs, "a<br/><br/>\n\nb"},
        {"`rgb(1, 2, 3)`", 0, "<code>" + swatch + "rgb(1, 2, 3)'/></svg> rgb(1, 2, 3)</code>"},
        {"`rgb()x)`", 0, "<code>" + swatch + "rgb()x)'/></svg> rgb()x)</code>"},
        {"rgb(1, 2, 3)", 0, "rgb(1, 2, 3)"},              // only inside code
        {"`rgb(1, 2` 3)", 0, "<code>rgb(1, 2</code> 3)"}, // not closed within the span
        {"`rgb('x')`", 0, "<code>" + swatch + "rgb(&#39;x&#39;)'/></svg> rgb(&#39;x&#39;)</code>"},
        {"", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RichTextToHtml(c.text, c.flags), c.expected) << c.text;
    EXPECT_EQ(RichTextToHtml(nullptr, 0), "");
}
