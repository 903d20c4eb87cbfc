#pragma once
// Pages of one hand-made site with the status and MIME types a test gives,
// for the page checker's tests.
#include "Checking/PageIssues.h"
#include "Checking/Validator.h"
#include "Crawl/CrawlTestSupport.h"
#include "Foundation/Text/TextConversion.h"
#include "Settings/Prefs.h"
#include "Settings/RuleTestSupport.h"
#include "Support/TestHome.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

class CheckedPageFixture : public CrawlFixture
{
protected:
    void SetUp() override
    {
        CrawlFixture::SetUp();
        m_home = MakeSite("http://example.test/");
    }

    // A page at the path with the response's status and MIME type and the
    // expected MIME type. Its local file exists, so that a check names no
    // cache file for it.
    CPage* Page(const char* path, int32_t status, const char* mimeType, const char* expected = "")
    {
        CPage* page = AddPage(m_home, path);
        page->m_headers.SetStatus(status);
        page->m_headers.m_mimeType = mimeType;
        CLink::SetPooled(page->m_expectedMimeType, expected);
        page->m_localFile = L"/dev/null";
        return page;
    }

    CPage* m_home = nullptr;
};

// The same site checked with the shipped rule set, the checker's temporary
// files in a private folder.
class RuleCheckedPageFixture : public CheckedPageFixture
{
protected:
    void SetUp() override
    {
        CheckedPageFixture::SetUp();
        m_rules.Load();
        m_savedTmpDir = g_thePrefs.m_tmpDir;
        g_thePrefs.m_tmpDir = Utf8ToOs((m_folder.Root() / "tmp").string() + "/");
        std::filesystem::create_directories(m_folder.Root() / "tmp");
    }
    void TearDown() override
    {
        g_thePrefs.m_tmpDir = m_savedTmpDir;
        m_rules.Unload();
        CheckedPageFixture::TearDown();
    }

    // A page of the site whose downloaded file holds the content.
    CPage* FilePage(const char* path, const char* mimeType, const std::string& content)
    {
        CPage* page = Page(path, 200, mimeType);
        const std::filesystem::path file =
            m_folder.Root() / (std::string("file") + std::to_string(++m_files));
        std::ofstream(file, std::ios::binary) << content;
        page->m_localFile = Utf8ToOs(file.string());
        return page;
    }
    CPage* MarkupPage(const char* path, const std::string& markup)
    {
        return FilePage(path, "text/html", markup);
    }

    // The ids of the rules whose predicates find something on the page.
    static std::set<std::string> RulesFoundOn(CPage* page)
    {
        CValidator validator;
        validator.ParsePage(page, ValidatorPass::Downloaded);
        validator.ApplyPredicateRules();
        std::set<std::string> found;
        for (const auto& [key, issue] : validator.GetIssueMap())
            if (const CRule* rule = GetIssueRule(issue))
                found.insert(rule->m_id);
        return found;
    }

    std::filesystem::path TmpDir() const { return m_folder.Root() / "tmp"; }

    TestHome m_folder;
    BuiltRuleSetScope m_rules;
    OsString m_savedTmpDir;
    int m_files = 0;
};
