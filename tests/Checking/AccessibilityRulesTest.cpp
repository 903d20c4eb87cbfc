// Shipped accessibility rules on pages made for them: which rules find
// something on each page. The ACT cases judge most rules; these pages hold
// what those cases do not: real sites' layout tables, pages with many ids,
// and style sheets that set the font size the text spacing depends on.
#include "CheckedPageFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

class AccessibilityRules : public RuleCheckedPageFixture
{
protected:
    // The ids of the rules that find something on a page of the markup.
    std::set<std::string> RulesFoundOnMarkup(const std::string& markup)
    {
        CPage* page = MarkupPage(("/page" + std::to_string(m_files) + ".html").c_str(), markup);
        // As the crawl's scan of the page finds it in its meta element.
        page->m_headers.SetCharset("utf-8", 1);
        return RulesFoundOn(page);
    }
};

std::string HtmlPage(const std::string& head, const std::string& body)
{
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Test</title>" + head +
           "</head><body>" + body + "</body></html>\n";
}

struct RuleCase
{
    const char* what;
    const char* rule;
    std::string head;
    std::string body;
    bool found;
};

TEST_F(AccessibilityRules, FindWhatTheyCheckAndNothingElse)
{
    // A block quote as DocBook writes it: spacer cells that hold a no-break
    // space beside the one cell of each row that holds the quote.
    const std::string blockQuote =
        "<table border=\"0\" class=\"blockquote\" style=\"width: 100%\" summary=\"Block quote\">"
        "<tr><td width=\"10%\">\xC2\xA0</td><td width=\"80%\"><p>The Identification Protocol is not intended "
        "as "
        "an authorization protocol.</p></td><td width=\"10%\">\xC2\xA0</td></tr>"
        "<tr><td width=\"10%\">\xC2\xA0</td><td colspan=\"2\" align=\"right\">--<span>RFC "
        "1413</span></td></tr>"
        "</table>";
    const std::string dataTable =
        "<table><tr><td>Name</td><td>Port</td></tr><tr><td>ident</td><td>113</td></tr>"
        "</table>";
    const RuleCase cases[] = {
        {"layout table of one filled cell a row", "AccTableHeaders", "", blockQuote, false},
        {"data table without header cells", "AccTableHeaders", "", dataTable, true},
        {"data table whatever its class says", "AccTableHeaders", "",
         "<table class=\"blockquote\" summary=\"Block quote\"><tr><td>Name</td><td>Port</td></tr>"
         "<tr><td>ident</td><td>113</td></tr></table>",
         true},
        {"data table with an image in a cell", "AccTableHeaders", "",
         "<table><tr><td>Logo</td><td><img src=\"a.png\" "
         "alt=\"A\"></td></tr><tr><td>x</td><td>y</td></tr></table>",
         true},
        {"two elements with one id", "AccDuplicateId", "", "<p id=\"a\">One</p><p id=\"a\">Two</p>", true},
        {"ids that differ", "AccDuplicateId", "", "<p id=\"a\">One</p><p id=\"b\">Two</p>", false},
        {"letter spacing against a class's font size", "AccLetterSpacing",
         "<style>.big { font-size: 40px }</style>",
         "<p class=\"big\" style=\"letter-spacing: 4px !important\">Text</p>", true},
        {"letter spacing against an id's font size", "AccLetterSpacing",
         "<style>#small { font-size: 10px }</style>",
         "<p id=\"small\" style=\"letter-spacing: 2px !important\">Text</p>", false},
        {"letter spacing against a nested font size in points", "AccLetterSpacing",
         "<style>div p { font-size: 30pt }</style>",
         "<div><p style=\"letter-spacing: 4px !important\">Text</p></div>", true},
        {"word spacing overridden by a more specific rule below", "AccWordSpacing",
         "<style>p span { word-spacing: 0.3em }</style>",
         "<p style=\"word-spacing: 0.1em !important\"><span>Text</span></p>", false},
        {"word spacing reaching text past an element that inherits", "AccWordSpacing",
         "<style>span { word-spacing: inherit }</style>",
         "<p style=\"word-spacing: 0.1em !important\"><span>Text</span></p>", true},
        {"line height of text hidden by a style sheet", "AccLineHeight",
         "<style>.gone { display: none }</style>",
         "<p class=\"gone\" style=\"line-height: 1 !important\">Text</p>", false},
        {"line height in a percentage of a larger font", "AccLineHeight",
         "<style>p { font-size: 20px }</style>",
         "<div style=\"line-height: 150% !important\"><p>Text</p></div>", true},
        {"letter spacing of text made visible inside a hidden element", "AccLetterSpacing", "",
         "<div style=\"visibility: hidden\"><p style=\"visibility: visible; letter-spacing: 0.1em "
         "!important\">"
         "Text</p></div>",
         true},
        {"letter spacing of text inside a hidden element", "AccLetterSpacing", "",
         "<div style=\"visibility: hidden\"><p style=\"letter-spacing: 0.1em !important\">Text</p></div>",
         false},
        {"line height of text moved off the screen", "AccLineHeight", "",
         "<p style=\"position: absolute; left: -9999px; line-height: 1 !important\">Text</p>", false},
        {"page turned a quarter turn in portrait", "AccOrientationLocked",
         "<style>@media screen and (orientation: portrait) { .page { transform: rotate(-90deg) } }</style>",
         "<div class=\"page\">Text</div>", true},
        {"page turned a quarter turn by a matrix", "AccOrientationLocked",
         "<style>@media (orientation: landscape) { body { transform: matrix(0, 1, -1, 0, 0, 0) } }</style>",
         "<p>Text</p>", true},
        {"page turned half round", "AccOrientationLocked",
         "<style>@media (orientation: portrait) { body { rotate: 180deg } }</style>", "<p>Text</p>", false},
        {"page turned outside any query", "AccOrientationLocked",
         "<style>body { transform: rotate(90deg) }</style>", "<p>Text</p>", false},
    };
    for (const RuleCase& c : cases)
        EXPECT_EQ(RulesFoundOnMarkup(HtmlPage(c.head, c.body)).count(c.rule), c.found ? 1u : 0u) << c.what;
}

// Ids are compared in one pass: a page with many ids finds its duplicate
// within the rules' step budget, which a search of every earlier element for
// each id would run out of.
TEST_F(AccessibilityRules, DuplicateIdsAreFoundOnPagesWithManyIds)
{
    std::string body;
    for (int i = 0; i < 20000; ++i)
        body += "<span id=\"s" + std::to_string(i) + "\">" + std::to_string(i) + "</span>\n";
    EXPECT_EQ(RulesFoundOnMarkup(HtmlPage("", body)).count("AccDuplicateId"), 0u);
    body += "<span id=\"s0\">again</span>\n";
    EXPECT_EQ(RulesFoundOnMarkup(HtmlPage("", body)).count("AccDuplicateId"), 1u);
}

} // namespace
