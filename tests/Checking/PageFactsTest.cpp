// The page facts on the root of a checked page's copy: their order and
// values (golden copy), the response headers, the imported data and the
// issue counts, and the rules for status, cookies, reading ease and phrases.
#include "CheckedPageFixture.h"
#include "Checking/Validator.h"
#include "Foundation/TimeTicks.h"
#include "Foundation/Xml/XmlNodeList.h"
#include "Settings/Prefs.h"
#include "ValidatorTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Fixes eight preferences for each test and puts the previous values back afterwards. They live in
// the global g_thePrefs, so a test that sets another preference must save and restore it here too,
// or the change reaches the tests run after it.
class PageFacts : public CheckedPageFixture
{
protected:
    void SetUp() override
    {
        CheckedPageFixture::SetUp();
        m_seo = g_thePrefs.m_seoKeywords.m_value;
        m_err = g_thePrefs.m_errKeywords.m_value;
        m_required = g_thePrefs.m_requiredKeywords.m_value;
        m_readingAge = g_thePrefs.m_minReadingAge.m_value;
        m_spelling = g_thePrefs.m_spellingLanguage.m_value;
        m_maxPages = g_thePrefs.m_maxPageCount.m_value;
        m_maxWeight = g_thePrefs.m_maxPageWeight.m_value;
        m_javaScript = g_thePrefs.m_useJavaScript.m_value;
        // Fixed values keep the golden copy the same whatever preferences were in force before.
        // The mixed case and punctuation are there for the phrase checks, and the empty required
        // list for the case of no phrases.
        g_thePrefs.m_seoKeywords.m_value = {"Garden-Tools, Cheap!", "roses"};
        g_thePrefs.m_errKeywords.m_value = {"Out-Of-Stock!"};
        g_thePrefs.m_requiredKeywords.m_value = {};
        g_thePrefs.m_minReadingAge.m_value = 12;
        g_thePrefs.m_spellingLanguage.m_value = L"";
        g_thePrefs.m_maxPageCount.m_value = 500;
        g_thePrefs.m_maxPageWeight.m_value = 100000;
        g_thePrefs.m_useJavaScript.m_value = 1;
    }
    // Undoes SetUp in reverse: the preferences go back first, then the base fixture is taken down.
    void TearDown() override
    {
        g_thePrefs.m_seoKeywords.m_value = m_seo;
        g_thePrefs.m_errKeywords.m_value = m_err;
        g_thePrefs.m_requiredKeywords.m_value = m_required;
        g_thePrefs.m_minReadingAge.m_value = m_readingAge;
        g_thePrefs.m_spellingLanguage.m_value = m_spelling;
        g_thePrefs.m_maxPageCount.m_value = m_maxPages;
        g_thePrefs.m_maxPageWeight.m_value = m_maxWeight;
        g_thePrefs.m_useJavaScript.m_value = m_javaScript;
        CheckedPageFixture::TearDown();
    }

    // The copy of a checked page without its link records and issues.
    static std::string CheckedCopy(CPage* page)
    {
        // Each call checks the page with a validator of its own, so nothing from an earlier check
        // is in the text.
        CValidator validator;
        validator.CheckPage(page);
        // Only child elements of the root go. Its attributes, the issue count among them, stay in
        // the text compared.
        validator.GetDocument().SelectSingleNode(L"/doc").RemoveNodes(
            L"qvx-linksin | qvx-linksout | qvx-issue");
        utfstring xml;
        validator.GetDocument().GetXml(xml);
        return xml;
    }

    // Checks the page anew on each call and reads one attribute of the root. A test can therefore
    // change the page or a preference between two calls and see the effect.
    static std::string Fact(CPage* page, const wchar_t* name)
    {
        CValidator validator;
        validator.CheckPage(page);
        return validator.GetDocument().SelectSingleNode(OsString(L"/doc/@") + name).GetText();
    }

    std::vector<utfstring> m_seo, m_err, m_required;
    int64_t m_readingAge = 0, m_maxPages = 0, m_maxWeight = 0, m_javaScript = 0;
    OsString m_spelling;
};

TEST_F(PageFacts, RootCarriesTheFactsInOrderWithHeadersAndImportedData)
{
    CPage* page = Page("/shop/roses.txt", 404, "text/plain", "");
    CLink::SetPooled(page->m_docType, "<!DOCTYPE html PUBLIC\r\n\t\"-//W3C//DTD XHTML 1.0 Strict//EN\"   >");
    page->m_headers.m_statusText = "Not Found";
    page->m_headers.m_charset = "utf-8";
    page->m_headers.m_downloadMs = 1999;
    // The stated length and the bytes received differ on purpose, so the golden copy would show
    // one being written in place of the other.
    page->m_headers.m_contentLength = 0;
    page->m_headers.m_bytesReceived = 5120;
    page->m_headers.m_lastModified = UnixTimeToTicks(784111777); // Sun, 06 Nov 1994 08:49:37 GMT
    page->m_headers.m_cookies = {"session=abc; Path=/", "theme=darkX",
                                 "a-very-long-cookie-name-of-forty-chars=1; Secure"};
    page->m_headers.AddHeader("Content-Type", "text/plain; charset=utf-8");
    page->m_headers.AddHeader("Server", "test");
    page->m_dataXml = "<data><visits>12</visits></data>";
    ExpectGolden("page-facts", CheckedCopy(page));
}

TEST_F(PageFacts, StatusCookiesReadingEaseAndPhrases)
{
    // Status 1002 is reported as 200 with the text OK, though no status text was set. The page has
    // no header cookies, so the flag is 0 while the names still read as used in JavaScript.
    CPage* page = Page("/a.txt", 1002, "text/plain", "");
    EXPECT_EQ(Fact(page, L"qvx-http-status"), "200");
    EXPECT_EQ(Fact(page, L"qvx-http-status-text"), "OK");
    EXPECT_EQ(Fact(page, L"qvx-has-cookies"), "0");
    EXPECT_EQ(Fact(page, L"qvx-cookie-names"), "Used in JavaScript");
    EXPECT_EQ(Fact(page, L"qvx-expected-mime-type"), "*/*");
    // Unlike 1002, status 1004 keeps its own number, and the text set on the page is passed on.
    page->m_headers.SetStatus(1004);
    page->m_headers.m_statusText = "Timed out";
    EXPECT_EQ(Fact(page, L"qvx-http-status"), "1004");
    EXPECT_EQ(Fact(page, L"qvx-http-status-text"), "Timed out");

    // The ages stand on both sides of each step: 7 gives 65, 8 and 12 both give 40, and 13 gives
    // 0. Moving a limit by one year changes a result.
    for (const auto& [age, ease] :
         std::vector<std::pair<int64_t, const char*>>{{7, "65"}, {8, "40"}, {12, "40"}, {13, "0"}})
    {
        g_thePrefs.m_minReadingAge.m_value = age;
        EXPECT_EQ(Fact(page, L"qvx-max-reading-ease"), ease) << age;
    }

    CValidator validator;
    validator.CheckPage(page);
    const CXmlDoc& copy = validator.GetDocument();
    // Key phrases are lowercased and each punctuation mark becomes a space. The comma and the
    // space after it thus leave two spaces, and the exclamation mark leaves one at the end.
    EXPECT_EQ(copy.SelectSingleNode(L"/doc/@qvx-key-phrase1").GetText(), "garden tools  cheap ");
    EXPECT_EQ(copy.SelectSingleNode(L"/doc/@qvx-key-phrase2").GetText(), "roses");
    // Phrases are numbered from 1 and only those given get an attribute: two key phrases leave no
    // third, and the empty required list writes none.
    EXPECT_TRUE(copy.SelectSingleNode(L"/doc/@qvx-key-phrase3").IsEmpty());
    // Error phrases are only lowercased; the hyphens and the exclamation mark stay.
    EXPECT_EQ(copy.SelectSingleNode(L"/doc/@qvx-err-phrase1").GetText(), "out-of-stock!");
    EXPECT_TRUE(copy.SelectSingleNode(L"/doc/@qvx-required-phrase1").IsEmpty());
}

TEST_F(PageFacts, UnreadableImportedDataIsLeftOut)
{
    CPage* page = Page("/b.txt", 200, "text/plain", "");
    // The inner element is never closed, so the text is not well-formed XML.
    page->m_dataXml = "<data><unclosed></data>";
    CValidator validator;
    validator.CheckPage(page);
    EXPECT_TRUE(validator.GetDocument().SelectSingleNode(L"/doc/data").IsEmpty());
    // The issue count shows that the bad data costs only its own element: the check still writes
    // its facts.
    EXPECT_FALSE(validator.GetDocument().SelectSingleNode(L"/doc/@qvx-issue-count").IsEmpty());
}

} // namespace
