// The script validator: a script resource and an inline script each become
// one qvx-script tree of the copy; inline text goes through a private
// temporary file that is gone afterwards.
#include "CheckedPageFixture.h"
#include "Checking/Validator.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/Xml/XmlNodeList.h"
#include "Settings/Prefs.h"
#include "Settings/RuleTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

namespace fs = std::filesystem;

// Checks a script file and HTML pages with inline scripts, and looks in the checked copy for the
// qvx-script trees that parsing the scripts adds. The JavaScript preference is global: SetUp saves
// it and sets it to 1, and TearDown puts it back, also after the test that switches it to 0
// halfway.
class ScriptValidator : public RuleCheckedPageFixture
{
protected:
    void SetUp() override
    {
        RuleCheckedPageFixture::SetUp();
        m_savedJavaScript = g_thePrefs.m_useJavaScript.m_value;
        g_thePrefs.m_useJavaScript.m_value = 1;
    }
    void TearDown() override
    {
        g_thePrefs.m_useJavaScript.m_value = m_savedJavaScript;
        RuleCheckedPageFixture::TearDown();
    }

    int64_t m_savedJavaScript = 0;
};

TEST_F(ScriptValidator, AScriptResourceGivesItsScriptTree)
{
    CPage* page = FilePage("/app.js", "application/javascript", "var a = 1;\nfunction go() { return a; }\n");
    CValidator validator;
    validator.CheckPage(page);
    EXPECT_EQ(validator.GetType(), "jscript");
    const CXmlDoc& copy = validator.GetDocument();
    EXPECT_EQ(copy.SelectNodes(L"/doc/qvx-script").GetCount(), 1);
    EXPECT_EQ(copy.SelectSingleNode(L"/doc/qvx-script/@qvx-line").GetText(), "1");
    EXPECT_EQ(copy.SelectSingleNode(L"/doc/qvx-script/@qvx-col").GetText(), "1");
    EXPECT_FALSE(copy.SelectSingleNode(L"/doc/qvx-script//qvx-function").IsEmpty());
    // No element is left open once the check ends.
    EXPECT_TRUE(validator.GetCurrentXmlNode().IsEmpty());
}

TEST_F(ScriptValidator, InlineScriptsAreParsedThroughAPrivateFileThatGoes)
{
    // The second script element has no text and gets no tree, which is why one qvx-script is
    // expected below and not two.
    const std::string markup = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n"
                               "<html><head><title>t</title>\n"
                               "<script type=\"text/javascript\">function go() { return 1; }</script>\n"
                               "<script type=\"text/javascript\"></script>\n"
                               "</head><body><p>After</p></body></html>\n";
    {
        CValidator validator;
        validator.CheckPage(FilePage("/inline.html", "text/html", markup));
        const CXmlDoc& copy = validator.GetDocument();
        EXPECT_EQ(copy.SelectNodes(L"//qvx-script").GetCount(), 1);
        EXPECT_FALSE(copy.SelectSingleNode(L"//script[1]/qvx-script//qvx-function").IsEmpty());
        // The page goes on after the script, outside its tree.
        EXPECT_FALSE(copy.SelectSingleNode(L"//body/p").IsEmpty());
        // Asked while the validator is still alive: the temporary file has to go during the check,
        // not with the validator.
        EXPECT_TRUE(fs::is_empty(TmpDir()));
    }
    // Scripts not parsed: no tree.
    g_thePrefs.m_useJavaScript.m_value = 0;
    {
        CValidator validator;
        // The same markup again, so the missing tree can only come from the changed preference.
        validator.CheckPage(FilePage("/inline2.html", "text/html", markup));
        EXPECT_TRUE(validator.GetDocument().SelectSingleNode(L"//qvx-script").IsEmpty());
    }
}

} // namespace
