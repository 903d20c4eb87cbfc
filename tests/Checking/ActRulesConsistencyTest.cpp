// The shipped rule set against the W3C ACT rules test cases: for every ACT
// rule that rules of ours claim, each failed case gets at least one issue of
// a claiming rule, and its passed and inapplicable cases get none. The test
// prints a table of the claimed rules and lists the ones not claimed.
#include "CheckedPageFixture.h"
#include "Foundation/Text/TextConversion.h"
#include "Settings/Prefs.h"
#include "Settings/RuleTestSupport.h"
#include "Support/TestData.h"
#include "Support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// The ACT rules our rules claim to implement, with the rules that claim
// each. A rule is claimed only when its issues agree with every test case.
const std::map<std::string, std::vector<std::string>> kClaims = {
    {"2779a5", {"AccPageTitle"}},
    {"b5c3f8", {"AccHtmlLang"}},
    {"bf051a", {"AccHtmlLangInvalid"}},
    {"de46e4", {"AccLangInvalid"}},
    {"bc659a", {"AccMetaRefresh"}},
    {"bisz58", {"AccMetaRefresh", "AccMetaRefreshLong"}},
    {"b4f0c3", {"AccViewportZoom"}},
    {"23a2a8", {"AccImgAlt"}},
    {"59796f", {"AccInputImageAlt"}},
    {"97a4e1", {"AccButtonName"}},
    {"c487ae", {"AccLinkText"}},
    {"e086e5", {"AccFormLabel"}},
    {"m6b1q3", {"AccMenuItemName"}},
    {"7d6734", {"AccSvgName"}},
    {"cae760", {"AccFrameTitle"}},
    {"ffd0e9", {"AccHeadingEmpty"}},
    {"2t702h", {"AccSummaryName"}},
    {"8fc3b6", {"AccObjectName"}},
    {"6cfa84", {"AccAtAriaHiddenFocusable"}},
    {"307n5z", {"AccFocusableInPresentational"}},
    {"46ca7f", {"AccDecorativeExposed"}},
    {"akn7bn", {"AccIframeNotFocusable"}},
    {"674b10", {"AccRoleInvalid"}},
    {"5f99a7", {"AccAriaAttributeUnknown"}},
    {"6a7281", {"AccAriaValueInvalid"}},
    {"4e8ab6", {"AccAriaRequiredMissing"}},
    {"a25f45", {"AccHeadersInvalid"}},
    {"73f2c2", {"AccAutocompleteValue"}},
    {"24afc2", {"AccLetterSpacing"}},
    {"9e45ec", {"AccWordSpacing"}},
    {"78fd32", {"AccLineHeight"}},
    {"b33eff", {"AccOrientationLocked"}},
};

// The MIME type a test case's page is served with.
const char* CaseMimeType(const fs::path& file)
{
    if (file.extension() == ".svg")
        return "image/svg+xml";
    if (file.extension() == ".xml")
        return "application/xml";
    return "text/html";
}

// What one ACT rule's cases gave.
struct ActRuleTally
{
    std::string name;
    bool approved = false;
    int failed = 0;
    int failedFound = 0;
    int clean = 0;
    int cleanQuiet = 0;
    std::vector<std::string> wrong;

    bool Consistent() const { return wrong.empty() && failedFound == failed && cleanQuiet == clean; }
};

class ActRulesConsistency : public RuleCheckedPageFixture
{
protected:
    // The ids of the rules that find something on the case's page.
    std::set<std::string> RulesFoundOnCase(const std::string& relativePath, const fs::path& file)
    {
        CPage* page =
            Page(("/WAI/content-assets/wcag-act-rules/" + relativePath).c_str(), 200, CaseMimeType(file));
        page->m_localFile = Utf8ToOs(file.string());
        return RulesFoundOn(page);
    }
};

TEST_F(ActRulesConsistency, EveryClaimedRuleAgreesWithEveryTestCase)
{
    QUORV_LOAD_TESTDATA_OR_SKIP(cases, "act/testcases.json");
    for (const auto& [act, ours] : kClaims)
        for (const std::string& id : ours)
            ASSERT_NE(g_theRuleSet.FindRule(id), nullptr) << act << " claimed by the unknown rule " << id;

    std::vector<std::string> order;
    std::map<std::string, ActRuleTally> tallies;
    for (const nlohmann::json& test : cases["testcases"])
    {
        const std::string act = test["ruleId"];
        if (!tallies.count(act))
            order.push_back(act);
        ActRuleTally& tally = tallies[act];
        tally.name = test["ruleName"];
        tally.approved = tally.approved || test.value("approved", false);
        const auto claim = kClaims.find(act);
        if (claim == kClaims.end())
            continue;
        const fs::path file = testdata::Folder() / "act" / std::string(test["relativePath"]);
        if (!fs::exists(file))
            continue;
        const std::set<std::string> found = RulesFoundOnCase(test["relativePath"], file);
        std::string raised;
        for (const std::string& id : claim->second)
            if (found.count(id))
                raised += (raised.empty() ? "" : ",") + id;
        const std::string expected = test["expected"];
        const std::string caseName = std::string(test["testcaseId"]).substr(0, 8) + " (" + expected + ")";
        if (expected == "failed")
        {
            ++tally.failed;
            if (!raised.empty())
                ++tally.failedFound;
            else
                tally.wrong.push_back(caseName + ": no issue");
        }
        else
        {
            ++tally.clean;
            if (raised.empty())
                ++tally.cleanQuiet;
            else
                tally.wrong.push_back(caseName + ": " + raised);
        }
    }

    int consistent = 0;
    int consistentApproved = 0;
    std::string table = "ACT rule  approved  result        failed found  passed/inapplicable quiet  rule\n";
    std::string unclaimed = "Not claimed:\n";
    for (const std::string& act : order)
    {
        const ActRuleTally& tally = tallies[act];
        if (!kClaims.count(act))
        {
            unclaimed += "  " + act + (tally.approved ? " (approved) " : " ") + tally.name + "\n";
            continue;
        }
        char line[512];
        std::snprintf(line, sizeof line, "%-9s %-9s %-13s %5d/%-5d  %12d/%-12d  %s\n", act.c_str(),
                      tally.approved ? "yes" : "no", tally.Consistent() ? "consistent" : "INCONSISTENT",
                      tally.failedFound, tally.failed, tally.cleanQuiet, tally.clean, tally.name.c_str());
        table += line;
        for (const std::string& wrong : tally.wrong)
            table += "            " + wrong + "\n";
        if (tally.Consistent())
        {
            ++consistent;
            consistentApproved += tally.approved ? 1 : 0;
        }
        else
            ADD_FAILURE() << "ACT rule " << act << " (" << tally.name << ") is claimed but inconsistent";
    }
    std::printf("%s%d claimed ACT rules consistent, %d of them approved\n%s", table.c_str(), consistent,
                consistentApproved, unclaimed.c_str());
    // What the rule set reached: a rule that stops agreeing fails above, and
    // a claim dropped from the table shows here.
    EXPECT_GE(consistentApproved, 30);
}

} // namespace
