// The tag grammar: which driver operations run, in which order, for which
// markup. The driver records its calls instead of doing anything.
#include "FrontEnds/HtmlParser.hh"
#include "FrontEnds/HtmlParserDriver.h"
#include "FrontEnds/HtmlScanner.h"
#include "Platform/AppHost.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{

std::string At(const yy::location& location)
{
    return "@" + std::to_string(location.begin.line) + ":" + std::to_string(location.begin.column);
}

class RecordingDriver : public CHtmlParserDriver
{
public:
    explicit RecordingDriver(const std::string& text) : m_input(text), m_ownScanner(m_input, nullptr)
    {
        m_scanner = &m_ownScanner;
    }

    void SetTagPosition(const yy::location& location) override
    {
        calls.push_back("SetTagPosition" + At(location));
    }
    void AttrURL(const char* address, int linkType, const yy::location& location) override
    {
        calls.push_back("AttrURL(" + std::string(address) + "," + std::to_string(linkType) + ")" +
                        At(location));
    }
    void AttrISMAP() override { calls.push_back("AttrISMAP"); }
    void AddIdOrName(const char* value) override
    {
        calls.push_back("AddIdOrName(" + std::string(value) + ")");
    }
    void SetLinkRel(const char* value) override { calls.push_back("SetLinkRel(" + std::string(value) + ")"); }
    void AttrRev(const char* value) override { calls.push_back("AttrRev(" + std::string(value) + ")"); }
    void AttrTitle(const char* value) override { calls.push_back("AttrTitle(" + std::string(value) + ")"); }
    void SetMetaName(const char* value) override
    {
        calls.push_back("SetMetaName(" + std::string(value) + ")");
    }
    void SetMetaHttpEquiv(const char* value) override
    {
        calls.push_back("SetMetaHttpEquiv(" + std::string(value) + ")");
    }
    void SetMetaContent(const char* value) override
    {
        calls.push_back("SetMetaContent(" + std::string(value) + ")");
    }
    void SetMetaCharset(const char* value) override
    {
        calls.push_back("SetMetaCharset(" + std::string(value) + ")");
    }
    void AddMeta(const yy::location& location) override { calls.push_back("AddMeta" + At(location)); }
    void SetParamName(const char* value) override
    {
        calls.push_back("SetParamName(" + std::string(value) + ")");
    }
    void SetParamValue(const char* value) override
    {
        calls.push_back("SetParamValue(" + std::string(value) + ")");
    }
    void AddParam(const yy::location& location) override { calls.push_back("AddParam" + At(location)); }
    void AddConvertedURL(const char*, int, const yy::location&) override
    {
        calls.push_back("AddConvertedURL");
    }
    void AddURL(const utfstring&, int, const yy::location&) override { calls.push_back("AddURL(address)"); }
    void AddURL() override { calls.push_back("AddURL"); }
    void EndApplet() override { calls.push_back("EndApplet"); }
    void SetTitleText(const char* text) override
    {
        calls.push_back("SetTitleText(" + std::string(text) + ")");
    }
    void StartScript() override
    {
        calls.push_back("StartScript");
        if (m_currentToken != yy::CHtmlParser::token::SCRIPT_END)
            m_scanner->StartElementContent(yy::CHtmlParser::token::SCRIPT_START);
    }
    void UnexpectedToken(int code) override
    {
        calls.push_back("UnexpectedToken(" + std::to_string(code) + ")");
    }
    void SetDoctype(const char* text) override { calls.push_back("SetDoctype(" + std::string(text) + ")"); }
    void NoteOnClick() override { calls.push_back("NoteOnClick"); }
    void ScannerFailed(const char* message) override
    {
        calls.push_back("ScannerFailed(" + std::string(message) + ")");
    }

    std::vector<std::string> calls;

private:
    std::istringstream m_input;
    CHtmlScanner m_ownScanner;
};

struct GrammarCase
{
    const char* name;
    std::string input;
    std::vector<std::string> calls;
    int result = 0;
    int64_t syntaxErrors = 0;
};

class HtmlGrammarTable : public ::testing::TestWithParam<GrammarCase>
{
};

TEST_P(HtmlGrammarTable, CallsTheDriver)
{
    RecordingDriver driver(GetParam().input);
    EXPECT_EQ(CHtmlParserDriver::Parse(driver), GetParam().result);
    EXPECT_EQ(driver.calls, GetParam().calls);
    EXPECT_EQ(driver.GetSyntaxErrorCount(), GetParam().syntaxErrors);
}

const GrammarCase kGrammarCases[] = {
    {"Empty", "", {}},
    {"NotMarkup", "This is plain text.\n<a href=x>", {"UnexpectedToken(304)"}},
    {"TagEquals", "<td=5 x y=1>", {"UnexpectedToken(303)"}},
    {"Doctype", "<!DOCTYPE html>\n<html>", {"SetDoctype(<!DOCTYPE html>)"}},
    {"AnchorOrder",
     "<html>\n<a rel=next href=\"x.html\">t</a>",
     {"SetLinkRel(next)", "AttrURL(x.html,1)@2:25", "SetTagPosition@2:1", "AddURL"}},
    {"AnchorHrefThenRel",
     "<html>\n<A HREF='y' REL=nofollow REV=r TITLE=t ONCLICK=go() ID=i NAME=n>",
     {"AttrURL(y,1)@2:11", "SetLinkRel(nofollow)", "AttrRev(r)", "AttrTitle(t)", "NoteOnClick",
      "AddIdOrName(i)", "AddIdOrName(n)", "SetTagPosition@2:1"}},
    {"ImagePositionIsTheSrcName",
     "<html>\n<img alt=x src=a.png ismap>",
     {"AttrURL(a.png,3)@2:12", "AttrISMAP", "SetTagPosition@2:1", "AddURL"}},
    {"LinkBaseFrameArea",
     "<html>\n<link rel=stylesheet href=s.css><base href=/b/><frame src=f.html><area href=m.html>",
     {"SetLinkRel(stylesheet)", "AttrURL(s.css,10)@2:32", "SetTagPosition@2:1", "AddURL",
      "AttrURL(/b/,5)@2:47", "SetTagPosition@2:33", "AddURL", "AttrURL(f.html,2)@2:65", "SetTagPosition@2:48",
      "AddURL", "AttrURL(m.html,1)@2:83", "SetTagPosition@2:66", "AddURL"}},
    {"NamesOfOtherElements",
     "<html>\n<div id=a name=b for=c><label for=d><input name=e>",
     {"AddIdOrName(a)", "AddIdOrName(b)", "AddIdOrName(c)", "AddIdOrName(d)", "AddIdOrName(e)"}},
    {"MetaAndParamTakeNoNames",
     "<html>\n<meta id=m name=description content=\"d\"><param id=p name=url value=u>",
     {"SetMetaName(description)", "SetMetaContent(d)", "SetTagPosition@2:1", "AddMeta@2:1",
      "SetParamName(url)", "SetParamValue(u)", "SetTagPosition@2:41", "AddParam@2:41"}},
    {"MetaHttpEquivAndCharset",
     "<html>\n<meta http-equiv=refresh content=\"0; url=x\"><meta charset=utf-8>",
     {"SetMetaHttpEquiv(refresh)", "SetMetaContent(0; url=x)", "SetTagPosition@2:1", "AddMeta@2:1",
      "SetMetaCharset(utf-8)", "SetTagPosition@2:45", "AddMeta@2:45"}},
    // The title's capture is open while its attributes are read, so their
    // values come out empty.
    {"TitleAttributesAreUnexpected",
     "<html>\n<title lang=en dir=ltr id=t>My page</title>",
     {"UnexpectedToken(302)", "UnexpectedToken(302)", "AddIdOrName()", "UnexpectedToken(302)",
      "SetTagPosition@2:1", "SetTitleText(My page)"}},
    {"ScriptBodyIsSkipped",
     "<html>\n<script type=text/javascript>if (a<b) w('<a href=y>')</script><a href=z>",
     {"SetTagPosition@2:1", "StartScript", "AttrURL(z,1)@2:72", "SetTagPosition@2:63"}},
    {"EmptyScript",
     "<html>\n<script src=x.js></script><img src=i>",
     {"SetTagPosition@2:1", "StartScript", "AttrURL(i,3)@2:32", "SetTagPosition@2:27", "AddURL"}},
    {"Applet",
     "<html>\n<applet code=x><param name=link value=y></applet>",
     {"SetTagPosition@2:1", "EndApplet", "SetParamName(link)", "SetParamValue(y)", "SetTagPosition@2:16",
      "AddParam@2:16"}},
    {"BrokenEndTags", "<html>\n</p x=1 y></q = 2 z><a href=w>", {"AttrURL(w,1)@2:30", "SetTagPosition@2:21"}},
    // Recovery discards "rel", "=" and "y" one by one, reducing the error
    // production each time; one syntax error is reported.
    {"BadAttributeInsideATag",
     "<html>\n<base href=x rel=y><a href=z>",
     {"AttrURL(x,5)@2:13", "UnexpectedToken(299)", "UnexpectedToken(299)", "UnexpectedToken(299)",
      "SetTagPosition@2:1", "AddURL", "AttrURL(z,1)@2:29", "SetTagPosition@2:20"},
     0,
     1},
    {"RecoveryThatGivesUpResumes",
     "<html>\n<x\n=5 y z><a href=after>",
     {"AttrURL(after,1)@3:21", "SetTagPosition@3:8"},
     1,
     2},
};

INSTANTIATE_TEST_SUITE_P(Cases, HtmlGrammarTable, ::testing::ValuesIn(kGrammarCases),
                         [](const ::testing::TestParamInfo<GrammarCase>& info) { return info.param.name; });

TEST(HtmlGrammar, CountsTokensAndKeepsTheLookAhead)
{
    RecordingDriver driver("<html>\n<a href=x>");
    EXPECT_EQ(CHtmlParserDriver::Parse(driver), 0);
    EXPECT_EQ(driver.GetTokenCount(), 5); // <html, <a, href, =, x
    EXPECT_EQ(driver.GetCurrentToken(), 0);
}

TEST(HtmlGrammar, ACancelledScanEndsTheInput)
{
    const int32_t before = CrawlerHostState.exchange(kHostCancelRequested);
    RecordingDriver driver("<html>\n<a href=x></a>");
    EXPECT_EQ(CHtmlParserDriver::Parse(driver), 0);
    EXPECT_TRUE(driver.calls.empty());
    EXPECT_EQ(driver.GetTokenCount(), 0);
    CrawlerHostState.store(before);
}

} // namespace
