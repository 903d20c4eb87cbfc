// HTML's character references on pages of HTML's own document type, which
// OpenSP parses without a DTD: the copy it reads spells them out, so links,
// titles and text keep what a browser reads, and positions stay the page's.
#include "Checking/CharacterReferences.h"
#include "CheckedPageFixture.h"
#include "Checking/ColumnMap.h"
#include "Checking/Validator.h"
#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Foundation/Xml/XmlNode.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

TEST(CharacterReferences, AreSpelledOutAsHtmlReadsThem)
{
    struct Case
    {
        const char* page;
        const char* copy;
    };
    const Case cases[] = {
        // Named references in text, with and without their ';'.
        {"A &amp; B &lt;C&gt; x&nbsp;y", "A &#38; B &#60;C&#62; x&#160;y"},
        {"&copy 2024 &AMP", "&#169; 2024 &#38;"},
        // The longest name wins; the rest stays text.
        {"&notit; &notin;", "&#172;it; &#8713;"},
        // Two characters.
        {"&NotEqualTilde;", "&#8770;&#824;"},
        // An '&' HTML reads as itself: before an unknown name, alone, before
        // a space or a digit, at the end.
        {"&foo; & b &1 &", "&#38;foo; & b &1 &"},
        // Numeric references stay; "&#" before anything else is text.
        {"&#38; &#x41; &#xZ &#;", "&#38; &#x41; &#38;#xZ &#38;#;"},
        // Attribute values: a name without ';' before '=' or a letter is text.
        {"<a href=\"p?a=1&amp;b=2&b=3&copy=4&copy;\">",
         "<a href=\"p?a=1&#38;b=2&#38;b=3&#38;copy=4&#169;\">"},
        {"<a title='x &lt y' href=p?a&amp;b>", "<a title='x &#60; y' href=p?a&#38;b>"},
        // Comments, declarations and end tags stay as they are.
        {"<!-- &amp; --><!x &amp;></p &amp;>", "<!-- &amp; --><!x &amp;></p &amp;>"},
        // Script and style text is read as it stands, up to the end tag.
        {"<script>a&&b; x = '&amp;'</script>&amp;", "<script>a&&#38;b; x = '&#38;amp;'</script>&#38;"},
        {"<STYLE type=\"a&amp;\">&lt;</stylex></Style >&lt;",
         "<STYLE type=\"a&#38;\">&#38;lt;</stylex></Style >&#60;"},
        // Unterminated markup ends with the page.
        {"<a href=\"&amp;", "<a href=\"&#38;"},
        {"<!-- &amp;", "<!-- &amp;"},
        {"<script>&amp;", "<script>&#38;amp;"},
    };
    for (const Case& test : cases)
    {
        CColumnMap columns;
        EXPECT_EQ(SpellOutCharacterReferences(test.page, true, 0, columns), test.copy) << test.page;
    }
}

TEST(CharacterReferences, OnlyHtmlsOwnDocumentTypeIsRecognised)
{
    const std::pair<const char*, bool> cases[] = {
        {"<!DOCTYPE html>", true},
        {"\xEF\xBB\xBF  <!-- a --> <!doctype HTML >\n<html>", true},
        {"<!DOCTYPE html SYSTEM \"about:legacy-compat\">", true},
        {"<!DOCTYPE html SYSTEM 'about:legacy-compat' >", true},
        {"<!DOCTYPE html SYSTEM \"about:legacy-compat'>", false},
        {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">", false},
        {"<!DOCTYPE html [ <!ENTITY a \"b\"> ]>", false},
        {"<!DOCTYPEhtml>", false},
        {"<!DOCTYPE htmlx>", false},
        {"<html>", false},
        {"<!-- never closed <!DOCTYPE html>", false},
        {"", false},
    };
    for (const auto& [page, html] : cases)
        EXPECT_EQ(HasHtmlDocType(page), html) << page;
}

TEST(CharacterReferences, ColumnsOfTheCopyMapToThePage)
{
    CColumnMap columns;
    // "&lt;&lt;x" on line 2 becomes "&#60;&#60;x"; line 1 has 15 characters
    // put in front.
    const std::string copy = SpellOutCharacterReferences("ab\n&lt;&lt;x &amp;y", true, 0, columns);
    EXPECT_EQ(copy, "ab\n&#60;&#60;x &#38;y");
    columns = CColumnMap();
    columns.Add(1, 0, 15, 0);
    SpellOutCharacterReferences("ab\n&lt;&lt;x", true, 15, columns);
    const struct
    {
        int line;
        int copyColumn;
        int pageColumn;
    } cases[] = {
        {1, 1, 1},             // inside what was put in front
        {1, 16, 1},            // the page's first character
        {1, 17, 2}, {2, 1, 1}, // the first reference
        {2, 3, 1},             // inside it
        {2, 6, 5},             // the second
        {2, 11, 9},            // 'x'
        {3, 7, 7},             // a line without changes
    };
    for (const auto& test : cases)
        EXPECT_EQ(columns.PageColumn(test.line, test.copyColumn), test.pageColumn)
            << test.line << ":" << test.copyColumn;
    // Characters of several bytes count once.
    CColumnMap utf8;
    SpellOutCharacterReferences("\xC3\xA9\xE2\x82\xAC&lt;x", true, 0, utf8);
    EXPECT_EQ(utf8.PageColumn(1, 8), 7);
}

class Html5CharacterReferences : public RuleCheckedPageFixture
{
};

TEST_F(Html5CharacterReferences, LinksTitlesAndTextKeepTheirCharacters)
{
    CPage* page =
        MarkupPage("/refs.html",
                   "<!DOCTYPE html>\n"
                   "<html lang=\"en\"><head><title>A &amp; B &lt; C</title></head><body>\n"
                   "<p><a href=\"page.html?a=1&amp;b=2\">One</a> <a href=\"page.html?x=1&y=2\">Two</a>\n"
                   "<a href=\"page.html?c=1&copy=3\">Three</a> <a href=\"page.html?d=1&copy;\">Four</a></p>\n"
                   "<p>x&nbsp;y &copy 2024 &foo;</p>\n"
                   "<p>abcdefgh<i>a</i></p>\n"
                   "<p>&lt;&lt;<i>b</i></p>\n"
                   "</body></html>\n");
    CValidator validator;
    validator.CheckPage(page);

    std::set<std::string> links;
    for (const CLink* link : page->m_linksOut)
        if (link->m_type == CLink::typeLink)
            links.insert(link->Url());
    for (const char* expected :
         {"http://example.test/page.html?a=1&b=2", "http://example.test/page.html?x=1&y=2",
          "http://example.test/page.html?c=1&copy=3", "http://example.test/page.html?d=1%c2%a9"})
        EXPECT_TRUE(links.count(expected)) << expected << " among " << testing::PrintToString(links);

    const CXmlNode copy = CXmlNode::FromDoc(validator.GetDocument());
    EXPECT_EQ(copy.EvalString(L"string(//title)"), "A & B < C");
    EXPECT_EQ(copy.EvalString(L"string((//p)[2])"), "x\xC2\xA0y \xC2\xA9 2024 &foo;");
    // The element after the references has the page's own column.
    EXPECT_EQ(copy.EvalString(L"string((//i)[2]/@qvx-col)"), copy.EvalString(L"string((//i)[1]/@qvx-col)"));
    EXPECT_NE(copy.EvalString(L"string((//i)[1]/@qvx-col)"), "");
}

} // namespace
