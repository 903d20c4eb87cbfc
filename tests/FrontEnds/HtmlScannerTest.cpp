#include "FrontEnds/HtmlScanner.h"
#include "FrontEnds/HtmlParser.hh"
#include "FrontEnds/HtmlTestPage.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace
{

using token = yy::CHtmlParser::token;

std::string TokenName(int code)
{
    static const std::map<int, std::string> names = {
        {token::DOCTYPE, "DOCTYPE"},
        {token::TAG_START, "TAG_START"},
        {token::TAG_END, "TAG_END"},
        {token::A_START, "A_START"},
        {token::A_END, "A_END"},
        {token::APPLET_START, "APPLET_START"},
        {token::PARAM_START, "PARAM_START"},
        {token::BASE_START, "BASE_START"},
        {token::LINK_START, "LINK_START"},
        {token::IMG_START, "IMG_START"},
        {token::FRAME_START, "FRAME_START"},
        {token::SCRIPT_START, "SCRIPT_START"},
        {token::SCRIPT_END, "SCRIPT_END"},
        {token::TITLE_START, "TITLE_START"},
        {token::TITLE_END, "TITLE_END"},
        {token::AREA_START, "AREA_START"},
        {token::META_START, "META_START"},
        {token::ATTR_ID, "ATTR_ID"},
        {token::ATTR_NAME, "ATTR_NAME"},
        {token::ATTR_TITLE, "ATTR_TITLE"},
        {token::ATTR_ONCLICK, "ATTR_ONCLICK"},
        {token::ATTR_CONTENT, "ATTR_CONTENT"},
        {token::ATTR_HREF, "ATTR_HREF"},
        {token::ATTR_SRC, "ATTR_SRC"},
        {token::ATTR_REL, "ATTR_REL"},
        {token::ATTR_REV, "ATTR_REV"},
        {token::ATTR_CHARSET, "ATTR_CHARSET"},
        {token::ATTR_FOR, "ATTR_FOR"},
        {token::ATTR_HTTP_EQUIV, "ATTR_HTTP_EQUIV"},
        {token::ATTR_ISMAP, "ATTR_ISMAP"},
        {token::ATTR_VALUE, "ATTR_VALUE"},
        {token::WORD, "WORD"},
        {token::NUMBER, "NUMBER"},
        {token::ATTR_STRING, "ATTR_STRING"},
        {token::TAG_EQUALS, "TAG_EQUALS"},
        {token::NOT_MARKUP, "NOT_MARKUP"},
    };
    if (code == '=')
        return "'='";
    const auto found = names.find(code);
    return found == names.end() ? "?" + std::to_string(code) : found->second;
}

// Tokens whose value the tests look at.
bool ShowsValue(int code)
{
    switch (code)
    {
    case token::DOCTYPE:
    case token::TAG_START:
    case token::TAG_END:
    case token::TITLE_END:
    case token::WORD:
    case token::NUMBER:
    case token::ATTR_STRING:
    case token::TAG_EQUALS:
    case token::NOT_MARKUP:
        return true;
    default:
        return false;
    }
}

// Scans the text to its end; the script start tag switches the scanner to
// the script's body at once, as the link extractor does.
std::vector<std::string> Scan(const std::string& text, HtmlTestPage* page = nullptr)
{
    std::istringstream input(text);
    CHtmlScanner scanner(input, page);
    std::vector<std::string> tokens;
    for (int guard = 0; guard < 1000; ++guard)
    {
        const char* value = nullptr;
        yy::location location;
        const int code = scanner.yylex(&value, &location);
        if (code == 0)
            break;
        std::string shown = TokenName(code);
        if (ShowsValue(code))
            shown += " \"" + std::string(value) + "\"";
        tokens.push_back(shown);
        if (code == token::SCRIPT_START)
            scanner.StartElementContent(code);
    }
    return tokens;
}

struct ScanCase
{
    const char* name;
    std::string input;
    std::vector<std::string> tokens;
};

class HtmlScannerTable : public ::testing::TestWithParam<ScanCase>
{
};

TEST_P(HtmlScannerTable, GivesTheTokens)
{
    HtmlTestPage page;
    page.headers.m_charset = "utf-8";
    EXPECT_EQ(Scan(GetParam().input, &page), GetParam().tokens);
}

const ScanCase kScanCases[] = {
    {"Empty", "", {}},
    {"BlanksOnly", "  \r\n\t\n \r", {}},
    {"StrayCharactersBeforeTag", "abc<html>", {"TAG_START \"<html\""}},
    {"TooManyStrayCharacters", "abcdefg<html>", {"NOT_MARKUP \"a\""}},
    {"FirstLessThanStartsNothing", "< html>", {"NOT_MARKUP \"<\""}},
    {"TitleWithEntity", "<TITLE>Caf&eacute;</TITLE>", {"TITLE_START", "TITLE_END \"Caf\xC3\xA9\""}},
    {"UnquotedHref", "<a href=page.html>", {"A_START", "ATTR_HREF", "'='", "ATTR_STRING \"page.html\""}},
    {"QuotedValueDecodesReferences",
     "<a href = 'x&amp;y'>",
     {"A_START", "ATTR_HREF", "'='", "ATTR_STRING \"x&y\""}},
    {"QuotedValueKeepsLineEnd",
     "<a title=\"a\r\nb\">",
     {"A_START", "ATTR_TITLE", "'='", "ATTR_STRING \"a\r\nb\""}},
    {"UnquotedValueRunsOverLineEnd",
     "<img src=a.png\r\n alt=x>",
     {"IMG_START", "ATTR_SRC", "'='", "ATTR_STRING \"a.png\r\n\"", "WORD \"alt\"", "'='",
      "ATTR_STRING \"x\""}},
    {"EmptyUnquotedValue", "<a href=>next</a>", {"A_START", "ATTR_HREF", "'='", "WORD \"next\"", "A_END"}},
    {"TagEquals", "<td=5>", {"TAG_EQUALS \"<td=\"", "ATTR_STRING \"5\""}},
    {"TagBlanksEquals",
     "<html>\n<td =5>",
     {"TAG_START \"<html\"", "TAG_EQUALS \"<td =\"", "ATTR_STRING \"5\""}},
    {"UnquotedFirstCharacterLiteral",
     "<a href=&amp;x>",
     {"A_START", "ATTR_HREF", "'='", "ATTR_STRING \"&amp;x\""}},
    {"UnquotedLaterReferenceDecoded",
     "<a href=x&amp;y>",
     {"A_START", "ATTR_HREF", "'='", "ATTR_STRING \"x&y\""}},
    {"ScriptBodySkipped",
     "<script>if (a<b) document.write('<a href=x>')</script><a>",
     {"SCRIPT_START", "SCRIPT_END", "A_START"}},
    {"CommentEndsAtFirstArrow", "<p><!-- a -> b --><a>", {"TAG_START \"<p\"", "A_START"}},
    {"ProcessingInstructionAndCdata",
     "<p><?php echo '<a>' ?><![CDATA[<a>]]><img>",
     {"TAG_START \"<p\"", "IMG_START"}},
    {"LongerNameIsTagStart",
     "<html>\n<abbr><a x><a=1>",
     {"TAG_START \"<html\"", "TAG_START \"<abbr\"", "A_START", "WORD \"x\"", "TAG_EQUALS \"<a=\"",
      "ATTR_STRING \"1\""}},
    {"EndTags",
     "<b></a></abbr></script></b x>",
     {"TAG_START \"<b\"", "A_END", "TAG_END \"</abbr\"", "SCRIPT_END", "TAG_END \"</b\"", "WORD \"x\""}},
    {"LinkTags",
     "<html>\n<link><base><img><frame><area><meta><applet><param><frameset>",
     {"TAG_START \"<html\"", "LINK_START", "BASE_START", "IMG_START", "FRAME_START", "AREA_START",
      "META_START", "APPLET_START", "PARAM_START", "TAG_START \"<frameset\""}},
    {"AttributeNames",
     "<x ismap src href rel rev title content name id for http-equiv charset value onclick hrefx>",
     {"TAG_START \"<x\"", "ATTR_ISMAP", "ATTR_SRC", "ATTR_HREF", "ATTR_REL", "ATTR_REV", "ATTR_TITLE",
      "ATTR_CONTENT", "ATTR_NAME", "ATTR_ID", "ATTR_FOR", "ATTR_HTTP_EQUIV", "ATTR_CHARSET", "ATTR_VALUE",
      "ATTR_ONCLICK", "WORD \"hrefx\""}},
    {"WordsNumbersAndSkippedText",
     "<x #top _self text/css 12% -3 \"q\" ; content=\"inte >",
     {"TAG_START \"<x\"", "WORD \"#top\"", "WORD \"_self\"", "NUMBER \"12%\"", "NUMBER \"-3\"",
      "WORD \"q\""}},
    {"TagInsideUnfinishedTag",
     "<x a=1 <a href='y'>",
     {"TAG_START \"<x\"", "WORD \"a\"", "'='", "ATTR_STRING \"1\"", "A_START", "ATTR_HREF", "'='",
      "ATTR_STRING \"y\""}},
    {"Doctype", "<!DOCTYPE html\nPUBLIC \"x\">", {"DOCTYPE \"<!DOCTYPE html\nPUBLIC \"x\">\""}},
    {"TitleWhiteSpace", "<title>A &amp;\n B</title>", {"TITLE_START", "TITLE_END \"A &  B\""}},
    // Text is taken a few bytes a match: words and blank runs that cross
    // matches come out whole, each blank run one space.
    {"TitleRunsAcrossMatches",
     "<title>abcdefgh   ijklmnopqrstuvw \t x\n\tyz1234567  </title>",
     {"TITLE_START", "TITLE_END \"abcdefgh ijklmnopqrstuvw x  yz1234567 \""}},
    {"DoctypeAndValueRunsAcrossMatches",
     "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\"><a href='a-long-value/with/parts.html'>",
     {"DOCTYPE \"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\">\"", "A_START", "ATTR_HREF",
      "'='", "ATTR_STRING \"a-long-value/with/parts.html\""}},
    {"TitleContinuesIntoValueBuffer",
     "<title>A <b id='q'>B</title>",
     {"TITLE_START", "TAG_START \"<b\"", "ATTR_ID", "'='", "ATTR_STRING \"\"", "TITLE_END \"B\""}},
    {"EndTitleWithoutTitle", "<p></title>", {"TAG_START \"<p\"", "TITLE_END \"\""}},
    {"NumericReferences",
     "<title>&#150;&#129;&#x41;&#x41 &#128;&#65x&#0;</title>",
     {"TITLE_START", "TITLE_END \"\xE2\x80\x93\xC2\x81"
                     "A&#x41 \xE2\x82\xAC"
                     "Ax\""}},
    {"ReferencesWithoutSemicolon",
     "<title>&reg 2024 &register &amp</title>",
     {"TITLE_START", "TITLE_END \"\xC2\xAE 2024 &register &\""}},
    {"LetterCaseChoosesForm",
     "<title>&AGRAVE;&aGRAVE;&ETH;&eth;&SZLIG;&Yuml;&NBSP;&Times;</title>",
     {"TITLE_START", "TITLE_END \"\xC3\x80\xC3\xA0\xC3\x90\xC3\xB0\xC3\x9F\xC3\xBF \xC3\x97\""}},
    {"OutOfRangeNumbers",
     "<title>&#xD800;&#1114112;&#99999999999999999999;</title>",
     {"TITLE_START", "TITLE_END \"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""}},
    {"AfterNotMarkupNothing", "x\n\nsome text <a href=x>", {"NOT_MARKUP \"x\""}},
};

INSTANTIATE_TEST_SUITE_P(Cases, HtmlScannerTable, ::testing::ValuesIn(kScanCases),
                         [](const ::testing::TestParamInfo<ScanCase>& info) { return info.param.name; });

TEST(HtmlScanner, ByteOrderMarkSetsCharsetOnlyWhenNotSkippedAsStray)
{
    struct Case
    {
        std::string input;
        bool charsetSet;
        std::string firstToken;
    };
    const Case cases[] = {
        {"\xEF\xBB\xBF\n<html>", true, "TAG_START \"<html\""},
        {"\xEF\xBB\xBF<!doctype html>", true, "DOCTYPE \"<!doctype html>\""},
        {"\xEF\xBB\xBF<!-- x --><html>", true, "TAG_START \"<html\""},
        {"\xEF\xBB\xBF<html>", false, "TAG_START \"<html\""},
        {"\xEF\xBB\xBF   <html>", false, "TAG_START \"<html\""},
    };
    for (const Case& c : cases)
    {
        HtmlTestPage page;
        const std::vector<std::string> tokens = Scan(c.input, &page);
        ASSERT_FALSE(tokens.empty()) << c.input;
        EXPECT_EQ(tokens.front(), c.firstToken) << c.input;
        EXPECT_EQ(page.charsetCalls,
                  c.charsetSet ? std::vector<std::string>{"UTF-8/5"} : std::vector<std::string>{})
            << c.input;
    }
}

TEST(HtmlScanner, XmlDeclarationAndNamespaceSetTheXmlFlag)
{
    for (const std::string input :
         {"<?xml version='1.0'?><html>", "<html xmlns=\"http://www.w3.org/1999/xhtml\">",
          "<p><?XML version='1.0'?>"})
    {
        HtmlTestPage page;
        Scan(input, &page);
        EXPECT_TRUE(page.xmlDeclaration) << input;
    }
    HtmlTestPage page;
    Scan("<html xmlns:v=\"urn:x\"><?php ?>", &page);
    EXPECT_FALSE(page.xmlDeclaration);
}

TEST(HtmlScanner, ReferencesAreWrittenInThePagesCharacterSet)
{
    HtmlTestPage page;
    page.headers.m_charset = "windows-1252";
    // A name, a number and a Windows-1252 replacement all come out as the
    // page's own bytes; a character the set cannot hold stays as written.
    EXPECT_EQ(Scan("<title>&eacute;&#233;&#150;&#x4E2D;</title>", &page),
              (std::vector<std::string>{"TITLE_START", "TITLE_END \"\xE9\xE9\x96&#x4E2D;\""}));
}

TEST(HtmlScanner, PositionsCountBytesAndLineEnds)
{
    std::istringstream input("<a\r\n  href='x\ny'>\n<img\tsrc=z>");
    CHtmlScanner scanner(input, nullptr);
    std::vector<std::string> positions;
    for (;;)
    {
        const char* value = nullptr;
        yy::location location;
        const int code = scanner.yylex(&value, &location);
        if (code == 0)
            break;
        positions.push_back(TokenName(code) + " " + std::to_string(location.begin.line) + ":" +
                            std::to_string(location.begin.column) + "-" + std::to_string(location.end.line) +
                            ":" + std::to_string(location.end.column));
    }
    const std::vector<std::string> expected = {
        "A_START 1:1-1:3",   "ATTR_HREF 2:3-2:7", "'=' 2:7-2:8",  "ATTR_STRING 3:2-3:3",
        "IMG_START 4:1-4:5", "ATTR_SRC 4:6-4:9",  "'=' 4:9-4:10", "ATTR_STRING 4:11-4:11",
    };
    EXPECT_EQ(positions, expected);
}

// A page of long runs (20 MB of blanks on one line, a long comment, script
// and attribute value) is read in pieces with the same tokens; a run of
// blanks in a title is still one space.
TEST(HtmlScanner, LongRunsGiveTheSameTokens)
{
    const std::string value(1024 * 1024, 'v');
    const std::string page = "<html>" + std::string(20 * 1024 * 1024, ' ') + "<title>" +
                             std::string(1000, ' ') + "A" + std::string(300, '\t') + "B</title><!--" +
                             std::string(1024 * 1024, 'c') + "--><script>" + std::string(1024 * 1024, 's') +
                             "</script><a href=\"" + value + "\">";
    EXPECT_EQ(Scan(page), (std::vector<std::string>{
                              "TAG_START \"<html\"", "TITLE_START", "TITLE_END \" A B\"", "SCRIPT_START",
                              "SCRIPT_END", "A_START", "ATTR_HREF", "'='", "ATTR_STRING \"" + value + "\""}));
}

TEST(HtmlScanner, KeepsReturningZeroAfterTheEnd)
{
    std::istringstream input("<a>");
    CHtmlScanner scanner(input, nullptr);
    const char* value = nullptr;
    yy::location location;
    EXPECT_EQ(scanner.yylex(&value, &location), token::A_START);
    EXPECT_EQ(scanner.yylex(&value, &location), 0);
    EXPECT_TRUE(scanner.AtEnd());
    EXPECT_EQ(scanner.yylex(&value, &location), 0);
}

TEST(HtmlScanner, ValuesStayValidForTheScannersLife)
{
    std::string text = "<x";
    for (int i = 0; i < 5000; ++i)
        text += " a" + std::to_string(i) + "='v" + std::to_string(i) + "'";
    std::istringstream input(text + ">");
    CHtmlScanner scanner(input, nullptr);
    std::vector<const char*> values;
    for (;;)
    {
        const char* value = nullptr;
        yy::location location;
        const int code = scanner.yylex(&value, &location);
        if (code == 0)
            break;
        if (code == token::ATTR_STRING)
            values.push_back(value);
    }
    ASSERT_EQ(values.size(), 5000u);
    for (size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(std::string(values[i]), "v" + std::to_string(i));
}

// A stream that breaks while it is being read.
class BreakingBuffer : public std::streambuf
{
public:
    explicit BreakingBuffer(std::string head) : m_head(std::move(head))
    {
        setg(m_head.data(), m_head.data(), m_head.data() + m_head.size());
    }

protected:
    int_type underflow() override { throw std::runtime_error("disk gone"); }

private:
    std::string m_head;
};

TEST(HtmlScanner, AStreamThatBreaksIsAFatalErrorThrownAsText)
{
    BreakingBuffer buffer("<a href=x>");
    std::istream input(&buffer);
    CHtmlScanner scanner(input, nullptr);
    const char* value = nullptr;
    yy::location location;
    EXPECT_THROW(
        {
            while (scanner.yylex(&value, &location) != 0)
            {
            }
        },
        const char*);
}

} // namespace
