// A page's parse prepared on an OpenSP worker is adopted by the page's check
// only when what it read is still so at the visit, and then gives the copy
// and the page what the check's own parse gives: the facts that read the
// crawl are written at the visit, the rest (text measures, phrases, response
// headers) were made on the worker.
#include "Checking/PreparedParse.h"
#include "CheckedPageFixture.h"
#include "Checking/HtmlPageFacts.h"
#include "Checking/OpenSpRunAhead.h"
#include "Checking/Validator.h"
#include "Foundation/Text/TextConversion.h"
#include "Settings/Prefs.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

constexpr const char* kMarkup =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n"
    "<html><head><title>Roses</title></head>\n<body><p>Roses and more roses grow in the garden. "
    "The garden tools are cheap.</p>\n<p><a href=\"other.html\">other</a> <a "
    "href=\"http://off.test/x\">off</a>"
    "<b>bold</p></body></html>\n";

class PreparedParse : public RuleCheckedPageFixture
{
protected:
    void SetUp() override
    {
        RuleCheckedPageFixture::SetUp();
        m_seo = g_thePrefs.m_seoKeywords.m_value;
        g_thePrefs.m_seoKeywords.m_value = {"Garden-Tools, Cheap!", "roses"};
    }
    void TearDown() override
    {
        COpenSpRunAhead::End();
        g_thePrefs.m_seoKeywords.m_value = m_seo;
        RuleCheckedPageFixture::TearDown();
    }

    // The site made afresh: its home page and the page with the markup,
    // linked from the home page.
    CPage* MakePage()
    {
        g_theWeb.Clear();
        m_home = MakeSite("http://example.test/");
        CPage* page = MarkupPage("/page.html", kMarkup);
        CLink::SetPooled(page->m_docType, "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">");
        page->m_headers.AddHeader("Content-Type", "text/html");
        page->m_headers.AddHeader("Server", "test");
        return page;
    }

    // Prepares the page's parse on a worker with the facts the check would
    // read now, and returns once the worker has begun it (the check waits
    // for a run under way).
    static void PrepareAhead(CPage* page)
    {
        CValidator reader;
        const CParseFacts facts = CParseFacts::Read(reader, *page);
        const wchar_t* schemas = g_thePrefs.GetSchemasFolder(0);
        const std::string path = OsToUtf8(facts.localFile);
        const COpenSpRunSettings settings = MakeHtmlValidationSettings(
            facts.html, path, OsToUtf8(schemas ? schemas : L""), OsToUtf8(g_thePrefs.m_tmpDir));
        auto started = std::make_shared<std::promise<void>>();
        std::future<void> begun = started->get_future();
        COpenSpRunAhead::Submit(
            page, 0,
            [started, path, settings](std::string& file, COpenSpRunSettings& out)
            {
                file = path;
                out = settings;
                started->set_value();
                return true;
            },
            [page, facts](const COpenSpRecording& recording, const std::string& file,
                          const COpenSpRunSettings& runSettings) -> std::unique_ptr<COpenSpRunAheadWork>
            { return CPreparedParse::Build(page, facts, recording, file, runSettings); });
        begun.wait();
    }

    // The page's check: its copy (without the issues) and what it left on
    // the page.
    static std::string Check(CPage* page)
    {
        CValidator validator;
        validator.CheckPage(page);
        utfstring xml;
        validator.GetDocument().GetXml(xml);
        std::ostringstream text;
        text << xml << "\n" << page->GetStatus() << " '" << page->Title() << "'\n";
        for (const uint8_t byte : page->m_textHash)
            text << static_cast<int>(byte) << ",";
        for (const CIssue& issue : page->m_issues)
            if (const CRule* rule = GetIssueRule(issue))
                text << "\nissue " << rule->m_id;
        for (const CLink* link : page->m_linksOut)
            if (link)
                text << "\nlink " << link->Url() << " " << link->m_type << " "
                     << static_cast<int>(link->m_dest) << " " << link->m_position;
        return text.str();
    }

    std::vector<utfstring> m_seo;
};

TEST_F(PreparedParse, IsAdoptedOnlyForTheFactsItReadAndGivesWhatTheCheckGives)
{
    struct Case
    {
        const char* name;
        // What changes between the worker's parse and the visit.
        std::function<void(CPage&)> change;
        bool adopted;
    };
    const Case cases[] = {
        {"nothing", [](CPage&) {}, true},
        // The facts the close writes from the crawl are read at the visit.
        {"a link in more", [this](CPage&) { AddPage(m_home, "/page.html"); }, true},
        {"another download time", [](CPage& page) { page.m_headers.m_downloadMs = 5000; }, true},
        // The parse's own facts and what was written ahead from them.
        {"a response header more", [](CPage& page) { page.m_headers.AddHeader("X-Later", "1"); }, false},
        {"another phrase looked for", [](CPage&) { g_thePrefs.m_seoKeywords.m_value.push_back("garden"); },
         false},
        {"another content language", [](CPage& page) { page.m_headers.AddHeader("Content-Language", "de"); },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_thePrefs.m_seoKeywords.m_value = {"Garden-Tools, Cheap!", "roses"};
        COpenSpRunAhead::Begin();
        ASSERT_TRUE(COpenSpRunAhead::IsActive());
        CPage* page = MakePage();
        ASSERT_TRUE(page->IsOnCurrentSite());
        PrepareAhead(page);
        c.change(*page);
        const int64_t adopted = CPreparedParse::CountAdopted();
        const std::string ahead = Check(page);
        EXPECT_EQ(CPreparedParse::CountAdopted() - adopted, c.adopted ? 1 : 0);
        COpenSpRunAhead::End();

        // The same crawl state, the page parsed by its check.
        g_thePrefs.m_seoKeywords.m_value = {"Garden-Tools, Cheap!", "roses"};
        page = MakePage();
        c.change(*page);
        const std::string here = Check(page);
        EXPECT_EQ(ahead, here);
        EXPECT_NE(here.find("qvx-key-phrase2=\"roses\""), std::string::npos);
        EXPECT_NE(here.find("<qvx-http-header "), std::string::npos);
        EXPECT_NE(here.find("\nlink http://example.test/other.html"), std::string::npos);
    }
}

TEST_F(PreparedParse, TheCloseAfterTheFactsMadeAheadGivesTheCopyAndFilterOfTheCloseAlone)
{
    struct Case
    {
        const char* name;
        // Done to the copy after the parse.
        std::function<void(CValidator&)> afterParse;
    };
    const Case cases[] = {
        {"a parse's copy", [](CValidator&) {}},
        // A fact the root has already is written at the close, in its place.
        {"a root with a fact's name", [](CValidator& validator)
         { validator.SetElementAttributeLong(CXmlElement(validator.GetDocument()), L"qvx-word-count", 7); }},
        {"an element left open", [](CValidator& validator) { validator.StartElement(L"open", 9, 1, 0, 0); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string copies[2];
        std::array<uint8_t, CPageFilter::kSize> filters[2];
        for (const bool ahead : {false, true})
        {
            // The parse adds the page's links.
            CPage* page = MakePage();
            CValidator validator;
            ASSERT_TRUE(validator.OpenCopy(page, ValidatorPass::Downloaded));
            validator.ParseMimeType(page->m_localFile, page->GetEffectiveMimeType(), nullptr);
            c.afterParse(validator);
            if (ahead)
                validator.AnnotateAhead(page->m_headers.m_headers);
            validator.CloseCopy();
            utfstring xml;
            validator.GetDocument().GetXml(xml);
            copies[ahead] = xml;
            filters[ahead] = validator.GetPageFilter()->GetBytes();
        }
        EXPECT_EQ(copies[true], copies[false]);
        EXPECT_TRUE(filters[true] == filters[false]);
        EXPECT_NE(copies[false].find("qvx-most-frequent-word1="), std::string::npos);
        EXPECT_NE(copies[false].find("<qvx-http-header "), std::string::npos);
    }
}

} // namespace
