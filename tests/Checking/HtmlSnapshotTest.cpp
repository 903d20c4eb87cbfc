// The rendered-DOM snapshot: which pages need time to render, the wait for
// their scripts, what is stored for a page (tidied, or as it came when tidy
// finds errors) and what is never stored.
#include "Checking/HtmlSnapshot.h"
#include "CheckedPageFixture.h"
#include "Checking/Validator.h"
#include "Foundation/LogTestSupport.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Settings/Prefs.h"
#include "WebAccess/Http/BrowserControl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Checks how a page's rendered form is chosen, awaited and stored. A page's markup is written to a
// file, CValidator reads it into a copy, and PageNeedsRendering or CWebViewHtmlSnapshot then work
// from that validator, which is why CheckPage comes first. Storing goes through SaveTidiedDom,
// which writes tidied markup or, when tidy reports errors, the bytes it was given. Tests read the
// stored file back from the path GetLocalFile gives, or from one they chose. The number in the
// file names keeps several pages of one test apart.
class HtmlSnapshot : public RuleCheckedPageFixture
{
protected:
    // A page of the site whose downloaded file holds the markup.
    CPage* MarkupPage(const std::string& path, const std::string& markup)
    {
        CPage* page = Page(path.c_str(), 200, "text/html");
        const fs::path file = m_folder.Root() / ("page" + std::to_string(++m_files) + ".html");
        std::ofstream(file, std::ios::binary) << markup;
        page->m_localFile = Utf8ToOs(file.string());
        return page;
    }

    int m_files = 0;
};

// The walk that looks for scripts in a copy finds what the XPath query it
// stands for selects.
TEST(HtmlSnapshotCopy, ScriptsFoundAsTheQueryFindsThem)
{
    // The query lowers only the letters of "script", so any mix of case matches as an element
    // name, while onLoad matches neither spelling of the attribute. local-name() lets x:script
    // match, but x:onclick is not the plain onclick. The path starts below a doc without a
    // namespace, so an onload on doc itself, a page root and a doc in a namespace find nothing.
    const char* const copies[] = {
        "<doc><html><body><p>Text</p></body></html></doc>",
        "<doc><html><body><script>var a;</script></body></html></doc>",
        "<doc><html><body><SCRIPT/></body></html></doc>",
        "<doc><html><body><sCrIpT/></body></html></doc>",
        "<doc><html><body><scripts/><noscript/><p>script</p></body></html></doc>",
        "<doc><html><body onload='f()'/></html></doc>",
        "<doc><html><body><a><b><i ONCLICK='f()'/></b></a></body></html></doc>",
        "<doc><html><body onLoad='f()' data-onclick='x'/></html></doc>",
        "<doc><html xmlns:x='urn:x'><body x:onclick='f()'/></html></doc>",
        "<doc><x:script xmlns:x='urn:x'/></doc>",
        "<doc onload='f()'><p/></doc>",
        "<page><script/></page>",
        "<doc xmlns='urn:d'><script/></doc>",
        "<doc><!-- <script/> --><?script x?>text</doc>",
    };
    for (const char* text : copies)
    {
        CXmlDoc copy;
        copy.LoadXML(text);
        // The expected answer is computed by the query for each copy and not written into the
        // table, so the walk is held to XPath's own reading of the odd cases.
        const bool expected =
            !copy.SelectSingleNode(L"/doc//*[translate(local-name(), 'SCRIPT', 'script') = "
                                   L"'script' or @onload or @onclick or @ONLOAD or @ONCLICK]")
                 .IsEmpty();
        EXPECT_EQ(CHtmlSnapshot::DocumentHasScripts(copy), expected) << text;
    }
}

TEST_F(HtmlSnapshot, PagesThatNeedRendering)
{
    struct Case
    {
        const char* what;
        const char* path;
        const char* body;
        bool needs;
    };
    // The address alone can decide, as with "#!", and so can an empty body or a data-bind
    // attribute. The site container counts only when nothing stands beside it. Among scripts, a
    // jQuery file does not count but another file does, SetTimeout is found despite its capital,
    // and the analytics address outweighs the setTimeout in the same script.
    const std::vector<Case> cases = {
        {"a plain page", "/plain.html", "<p>Text</p>", false},
        {"a script-routing address", "/app.html#!/shop", "<p>Text</p>", true},
        {"a body holding only the site container", "/wix.html", "<div id=\"SITE_CONTAINER\"></div>", true},
        {"the site container beside another element", "/wix2.html",
         "<div id=\"SITE_CONTAINER\"></div><p>Text</p>", false},
        {"an empty body", "/empty.html", "", true},
        {"a data-bound element", "/bound.html", "<p>Text <span data-bind=\"text: x\"></span></p>", true},
        {"only jQuery", "/jq.html", "<p>Text</p><script src=\"/js/jQuery.min.js\"></script>", false},
        {"a script loaded from a file", "/src.html", "<p>Text</p><script src=\"/app.js\"></script>", true},
        {"an async script", "/async.html", "<p>Text</p><script async>var a = 1;</script>", true},
        {"a script writing markup", "/inner.html",
         "<p id=\"t\">Text</p><script>document.getElementById('t').innerHTML = 'x';</script>", true},
        {"a script with a timer", "/timer.html", "<p>Text</p><script>SetTimeout(f, 5);</script>", true},
        {"a script asking the server", "/xhr.html", "<p>Text</p><script>new XMLHttpRequest();</script>",
         true},
        {"a quiet inline script", "/quiet.html", "<p>Text</p><script>var a = 1;</script>", false},
        {"the analytics script", "/ga.html",
         "<p>Text</p><script>setTimeout(f); load('https://www.google-analytics.com/a.js');</script>", false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        CPage* page =
            MarkupPage(test.path, std::string("<!DOCTYPE html>\n<html><head><title>t</title></head><body>") +
                                      test.body + "</body></html>");
        CValidator validator;
        validator.CheckPage(page);
        EXPECT_EQ(PageNeedsRendering(&validator), test.needs);
    }
    // No validator, or one that has not checked a page, gives false, so a caller may ask before
    // there is a copy.
    EXPECT_FALSE(PageNeedsRendering(nullptr));
    CValidator unchecked;
    EXPECT_FALSE(PageNeedsRendering(&unchecked));
}

TEST_F(HtmlSnapshot, ScriptsGetTheSettingsDelayOrTwoSecondsWhenThePageNeedsRendering)
{
    const int64_t saved = g_thePrefs.m_domReadyDelay.m_value;
    struct Case
    {
        int64_t setting;
        bool needs;
        int64_t delay;
    };
    // A setting of 0 leaves the choice to the page: 2000 milliseconds if it needs rendering,
    // otherwise no wait. A setting such as 500 is used as it is, whether or not the page needs
    // rendering.
    for (const Case& test :
         {Case{0, true, 2000}, Case{0, false, 0}, Case{500, true, 500}, Case{500, false, 500}})
    {
        g_thePrefs.m_domReadyDelay.m_value = test.setting;
        EXPECT_EQ(CBrowserControl::GetScriptDelay(test.needs), test.delay)
            << test.setting << " " << test.needs;
    }
    g_thePrefs.m_domReadyDelay.m_value = saved;
}

TEST_F(HtmlSnapshot, StoredFileStartsWithThePagesOwnDeclaration)
{
    // Markup tidy reports an error in, so it is stored exactly as handed over.
    const std::string markup =
        "<html><head><title>t</title></head><body><p id=\"made\">Made</p><x:y>z</x:y></body></html>";
    struct Case
    {
        const char* path;
        const char* declaration;
        std::string stored; // in front of the markup
    };
    // The declaration is followed by a carriage return and a line feed in the stored file. Without
    // a declaration nothing is put in front, not even an empty line.
    const std::vector<Case> cases = {
        {"/with.html", "<!DOCTYPE html>", "<!DOCTYPE html>\r\n"},
        {"/without.html", "", ""},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.path);
        // The inline script matters here: a page without scripts gets no snapshot. It is looked
        // for in the checked page, since the rendered markup above has no script of its own.
        CPage* page = MarkupPage(test.path, std::string(test.declaration) +
                                                "<html><head><title>t</title></head><body><p>Text</p>"
                                                "<script>var a = 1;</script></body></html>");
        // The declaration as the download found it.
        CLink::SetPooled(page->m_docType, test.declaration);
        CValidator validator;
        validator.CheckPage(page);
        // The snapshot is handed the address of the validator, so the validator is declared first
        // and outlives it.
        CWebViewHtmlSnapshot snapshot(true, markup, &validator);
        ASSERT_TRUE(snapshot.GetDomSnapshot());
        EXPECT_TRUE(snapshot.PageHasScripts());
        const std::string stored = ReadWholeFile(OsToUtf8(CBrowserControl::GetLocalFile(page, 2)));
        // The file has to be the declaration and the markup with nothing added or mended, so the
        // whole text is compared.
        EXPECT_EQ(stored, test.stored + markup);
    }
}

TEST_F(HtmlSnapshot, NothingIsStoredWithoutScriptsOrWithoutADocument)
{
    // The two pages differ in one attribute: the onclick on the second is enough for it to count
    // as having scripts.
    CPage* quiet =
        MarkupPage("/quiet.html", "<html><head><title>t</title></head><body><p>Text</p></body></html>");
    CPage* scripted = MarkupPage("/scripted.html", "<html><head><title>t</title></head><body>"
                                                   "<p onclick=\"go()\">Text</p></body></html>");
    {
        CValidator validator;
        validator.CheckPage(quiet);
        // There is a rendered document to store here, so the refusal rests on the missing scripts
        // alone. Nothing may be left on disk either.
        CWebViewHtmlSnapshot snapshot(true, "<html><body>Made</body></html>", &validator);
        EXPECT_FALSE(snapshot.GetDomSnapshot());
        EXPECT_FALSE(snapshot.PageHasScripts());
        EXPECT_FALSE(fs::exists(OsToUtf8(CBrowserControl::GetLocalFile(quiet, 2))));
    }
    {
        CValidator validator;
        validator.CheckPage(scripted);
        // This is the opposite case: the page has a script but no document was delivered.
        // PageHasScripts() still answers true, which lets a caller tell the two refusals apart.
        CWebViewHtmlSnapshot snapshot(false, "", &validator);
        EXPECT_FALSE(snapshot.GetDomSnapshot());
        EXPECT_TRUE(snapshot.PageHasScripts());
        EXPECT_FALSE(fs::exists(OsToUtf8(CBrowserControl::GetLocalFile(scripted, 2))));
    }
}

TEST_F(HtmlSnapshot, TidiedOutputRoundTripsAndErrorsAreStoredAsTheyCame)
{
    const fs::path path = m_folder.Root() / "page.dom";
    const OsString target = Utf8ToOs(path.string());

    // tidy mends and indents without dropping what scripts made: its output
    // tidied again is the same.
    const std::string rendered = "<html><head><title>T</title></head><body><div id=\"app\"><p>Made "
                                 "<b>here</b></p><my-widget data-x=\"1\"></my-widget><p></p></div>"
                                 "<br><span class=\"a  b\" class=\"c\">s</span></body></html>";
    ASSERT_TRUE(CHtmlSnapshot::SaveTidiedDom(rendered, target));
    const std::string once = ReadWholeFile(path);
    // The element HTML does not know and the empty paragraph both survive. Of the two class
    // attributes the first stays with its double space and the second goes, and tidy leaves no
    // mark of its own in the text.
    EXPECT_NE(once.find("<my-widget data-x=\"1\">"), std::string::npos) << once;
    EXPECT_NE(once.find("<p></p>"), std::string::npos) << once;
    EXPECT_NE(once.find("class=\"a  b\""), std::string::npos) << once;
    EXPECT_EQ(once.find("class=\"c\""), std::string::npos) << once;
    EXPECT_EQ(once.find("HTML Tidy"), std::string::npos) << once;
    // Tidying did change the text, so the checks above were not made on a plain copy of the input.
    EXPECT_NE(once, rendered);
    // The second pass writes over the same file, and equal content means that a page made from a
    // stored snapshot does not drift when it is stored again.
    ASSERT_TRUE(CHtmlSnapshot::SaveTidiedDom(once, target));
    EXPECT_EQ(ReadWholeFile(path), once);

    // A text tidy reports errors in is kept byte for byte.
    const std::string broken = "<html><body><x:y>z</x:y>\r\n</body></html>";
    // Errors from tidy do not make the call fail: true means that the file was written, not that
    // the markup was tidied.
    ASSERT_TRUE(CHtmlSnapshot::SaveTidiedDom(broken, target));
    EXPECT_EQ(ReadWholeFile(path), broken);

    // So is a text with a NUL, which tidy would cut short.
    const std::string withNul("<html><body><p>a\0b</p></body></html>", 36);
    // The string was built with its length, 36, because a literal without one would end at the NUL
    // and lose the rest of the page before the call.
    ASSERT_TRUE(CHtmlSnapshot::SaveTidiedDom(withNul, target));
    EXPECT_EQ(ReadWholeFile(path), withNul);
    // Puts the earlier text back, so that the last check has known content to compare with after
    // the failed write.
    ASSERT_TRUE(CHtmlSnapshot::SaveTidiedDom(broken, target));

    // A folder that is not there: nothing written, the old file untouched.
    EXPECT_FALSE(
        CHtmlSnapshot::SaveTidiedDom(rendered, Utf8ToOs((m_folder.Root() / "none" / "x.dom").string())));
    EXPECT_EQ(ReadWholeFile(path), broken);
}

} // namespace
