// The accessible names the copy carries, on the W3C ACT test cases of the
// name rules: on a passed case every element the rule applies to has a
// name, on a failed case at least one has none.
#include "Checking/Validator.h"
#include "Crawl/Page.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/Xml/XmlNodeList.h"
#include "Settings/Prefs.h"
#include "Support/TestData.h"
#include "Support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace
{

// Elements a rule applies to, left out when hidden from assistive technology.
const std::map<std::string, const wchar_t*> kApplicable = {
    {"97a4e1", L"//*[@qvx-acc-role='button'][not(self::input[@type='image'])]"},
    {"c487ae", L"//*[@qvx-acc-role='link']"},
    {"23a2a8", L"//*[@qvx-acc-role='img'][not(self::svg)]"},
    {"e086e5",
     L"//*[@qvx-acc-role='checkbox' or @qvx-acc-role='combobox' or @qvx-acc-role='listbox' or "
     L"@qvx-acc-role='menuitemcheckbox' or @qvx-acc-role='menuitemradio' or @qvx-acc-role='radio' or "
     L"@qvx-acc-role='searchbox' or @qvx-acc-role='slider' or @qvx-acc-role='spinbutton' or "
     L"@qvx-acc-role='switch' or @qvx-acc-role='textbox']"},
    {"cae760", L"//iframe"},
    {"7d6734", L"//svg[@qvx-acc-role]"},
};

// Pages without a document type definition (<!DOCTYPE html>) that close an
// empty element with "/>": the markup parser reads the "/" as SGML's null
// end tag, so the ">" and the text after it become content of the img,
// input or br element, and of the link or control around it.
const std::set<std::string> kNullEndTagCases = {
    "c487ae/5d16da98a4089b29ff76c611036c65e1c504c7bc", "c487ae/7b6b235a0fd8bf9b2023a5d0e446f7ed46e1a40f",
    "c487ae/954326e5ba700d4616d924807f427002816e9fc3", "c487ae/c1570fd31970f22abcca6f32d75c1906058c1535",
    "c487ae/e5b522e069394fa6666bef3746705b70b4628819", "e086e5/bd816c3ef10b8982f18411e1623887d2444d7311",
};

class AccessibleNameAct : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedTmpDir = g_thePrefs.m_tmpDir;
        g_thePrefs.m_tmpDir = Utf8ToOs((m_folder.Root() / "tmp").string() + "/");
        std::filesystem::create_directories(m_folder.Root() / "tmp");
        m_page.m_headers.SetStatus(200);
        m_page.m_headers.m_mimeType = "text/html";
    }
    void TearDown() override { g_thePrefs.m_tmpDir = m_savedTmpDir; }

    // Whether every applicable element of the page has a name; nothing when
    // the page has none the rule applies to.
    std::optional<bool> AllNamed(const std::filesystem::path& file, const wchar_t* applicable)
    {
        CValidator validator;
        if (!validator.OpenCopy(&m_page, ValidatorPass::None))
            return std::nullopt;
        validator.ParseMimeType(Utf8ToOs(file.string()), "text/html");
        const std::wstring shown =
            std::wstring(L"(") + applicable + L")[not(ancestor-or-self::*[@aria-hidden='true' or @hidden])]";
        const CXmlNodeList nodes = validator.GetDocument().SelectNodes(shown);
        if (nodes.GetCount() == 0)
            return std::nullopt;
        for (int i = 0; i < nodes.GetCount(); ++i)
            if (nodes.GetItem(i).GetValueOr(utfstring("@qvx-acc-name"), utfstring()).empty())
                return false;
        return true;
    }

    TestHome m_folder;
    OsString m_savedTmpDir;
    CPage m_page;
};

TEST_F(AccessibleNameAct, NamesAreNonEmptyOnPassedCasesAndEmptyOnFailedOnes)
{
    QUORV_LOAD_TESTDATA_OR_SKIP(cases, "act/testcases.json");
    std::set<std::string> wrong;
    int checked = 0;
    for (const nlohmann::json& test : cases["testcases"])
    {
        const std::string rule = test["ruleId"];
        const auto applicable = kApplicable.find(rule);
        const std::string expected = test["expected"];
        if (applicable == kApplicable.end() || (expected != "passed" && expected != "failed"))
            continue;
        const std::filesystem::path file = testdata::Folder() / "act" / std::string(test["relativePath"]);
        if (!std::filesystem::exists(file) || file.extension() != ".html")
            continue;
        const std::optional<bool> named = AllNamed(file, applicable->second);
        if (!named)
            continue;
        ++checked;
        const std::string id = rule + "/" + std::string(test["testcaseId"]);
        if (*named != (expected == "passed") && !kNullEndTagCases.count(id))
            wrong.insert(id);
    }
    EXPECT_GE(checked, 40);
    for (const std::string& id : wrong)
        ADD_FAILURE() << id;
}

} // namespace
