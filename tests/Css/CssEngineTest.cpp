/*
 * Checks the engine's process-wide state: the default sheet, the cache of sheets by key, the match
 * counters and the log reports made from them. The fixture empties the cache and the counters
 * around a test, because both outlive it. Tests put sheets in with Cache, set use counts, timers
 * and totals by hand, and compare the exact log lines that Statistics gathers. Hand-set counts
 * reach the reports because the sheet that Cache returns shares its rule objects with the cached
 * one. No selector is matched against a page here.
 */
#include "Css/CssEngine.h"
#include "Css/CssComputedStyle.h"
#include "Css/CssRule.h"
#include "Css/CssStyleSheet.h"
#include "Css/CssStyleSheetReader.h"
#include "Foundation/LogTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using Sheet = CCssEngine::CssStyleSheet;

class CssEngineTest : public LogFixture
{
protected:
    void SetUp() override
    {
        LogFixture::SetUp();
        CCssEngine::FreeStyleSheetCache();
        g_cssMatchCounters.Reset();
    }
    // The variable is unset here and not in the test that sets it, so a failed ASSERT there cannot
    // leave later tests with a missing resource folder.
    void TearDown() override
    {
        CCssEngine::FreeStyleSheetCache();
        g_cssMatchCounters.Reset();
        unsetenv("QUORV_RESOURCES");
        LogFixture::TearDown();
    }

    // Reads a sheet and caches it under the key, with the given address for messages.
    static Sheet Cache(const std::string& key, const std::string& css, const std::string& address)
    {
        // The address is set after reading and is separate from the key: the size reports print
        // the address, while LogUnusedRules prints the key.
        Sheet sheet;
        CCssStyleSheetReader::Read(css, sheet);
        sheet.address = address;
        CCssEngine::CacheStyleSheet(key, sheet);
        return sheet;
    }

    static std::string Repeat(const std::string& text, int times)
    {
        std::string out;
        for (int i = 0; i < times; ++i)
            out += text;
        return out;
    }

    // The sheet is const but its rules are held by pointer, so the result can be changed. A wrong
    // index throws from at(), and an index that falls on an at-rule throws std::bad_cast.
    static CCssEngine::CssStyleRule& StyleRule(const Sheet& sheet, size_t index)
    {
        return dynamic_cast<CCssEngine::CssStyleRule&>(*sheet.rules.at(index));
    }

    // Counts must be set before this call, since both reports are written here. The log's own
    // opening entry is removed, so the result holds just the report lines, in the order they were
    // logged.
    std::vector<std::string> Statistics()
    {
        g_theLog.Start(kLogAll);
        CCssEngine::LogStatistics();
        LogUnusedRules();
        auto entries = Entries();
        entries.erase(entries.begin()); // "Start logging ..."
        return entries;
    }
};

TEST_F(CssEngineTest, InitReadsTheDefaultSheetAndTermEmptiesIt)
{
    CCssEngine::Init();
    // A reference and not a copy, so the checks after Term see what Term did to the engine's own
    // sheet.
    const Sheet& sheet = CCssEngine::GetDefaultStyleSheet();
    EXPECT_GT(sheet.rules.size(), 50u);
    EXPECT_EQ(sheet.sheetData->errorCount, 0);
    EXPECT_FALSE(sheet.elements.at("body").empty());
    EXPECT_TRUE(sheet.GetAddress().ends_with("/css/ua-html.css"));
    EXPECT_EQ(GetCssDefaultStyle().box->flags & 0xFF, 1);

    Cache("http://a.test/x.css", "p{x:1}", "http://a.test/x.css");
    // Holds the shared data from before Term, to prove below that the sheet still points to the
    // same object.
    const auto data = sheet.sheetData;
    CCssEngine::Term();
    EXPECT_TRUE(sheet.rules.empty());
    EXPECT_TRUE(sheet.elements.empty());
    EXPECT_EQ(sheet.sheetData, data) << "the shared data stays until the process ends";
    EXPECT_EQ(CCssEngine::GetCachedStyleSheetCount(), 0u);
    CCssEngine::Term(); // a second shut-down finds nothing to do
}

TEST_F(CssEngineTest, AMissingDefaultSheetLeavesItEmptyAndSetsInitialValues)
{
    setenv("QUORV_RESOURCES", "/nonexistent/quorv-resources", 1);
    EXPECT_EQ(CCssEngine::GetDefaultStyleSheetPath(), L"/nonexistent/quorv-resources/css/ua-html.css");
    // Clears a default sheet that an earlier test may have loaded, so that empty rules after Init
    // mean nothing was read.
    CCssEngine::Term();
    CCssEngine::Init();
    EXPECT_TRUE(CCssEngine::GetDefaultStyleSheet().rules.empty());
    EXPECT_EQ(GetCssDefaultStyle().textInherited->flags & 0xFF, 1);
    // Init may already have run in this process; setting the value a second time by appending
    // would give two components.
    ASSERT_EQ(GetCssInitialValues().Find(86)->value.components.size(), 1u) << "set once only";
    CCssEngine::Term();
}

TEST_F(CssEngineTest, CacheIsEmptiedAtEveryCrawlStart)
{
    CCssEngine::FreeStyleSheetCache(); // an empty cache
    Cache("http://a.test/1.css", "p{x:1}", "");
    Cache("http://a.test/2.css", "q{x:1}", "");
    EXPECT_EQ(CCssEngine::GetCachedStyleSheetCount(), 2u);
    Sheet found;
    ASSERT_TRUE(CCssEngine::FindCachedStyleSheet("http://a.test/2.css", found));
    EXPECT_EQ(found.elements.count("q"), 1u);
    CCssEngine::FreeStyleSheetCache(); // the next crawl starts
    EXPECT_EQ(CCssEngine::GetCachedStyleSheetCount(), 0u);
    EXPECT_FALSE(CCssEngine::FindCachedStyleSheet("http://a.test/2.css", found));
    // A sheet read from an address is entered under it.
    Sheet read;
    // The out parameter gets the sheet, and the same call enters it in the cache: the count goes
    // from 0 to 1 with no CacheStyleSheet call.
    CCssEngine::ReadStyleSheet("http://a.test/3.css", "#i{x:1}", "", "", read);
    EXPECT_EQ(read.GetAddress(), "http://a.test/3.css");
    EXPECT_EQ(CCssEngine::GetCachedStyleSheetCount(), 1u);
}

TEST_F(CssEngineTest, EmptyCacheLogsOnlyTheTotals)
{
    // The totals line appears even when all counts are zero, but the shared styles line does not,
    // as there are no styles to take a percentage of.
    EXPECT_EQ(Statistics(), (std::vector<std::string>{
                                "CSS Selectors: 0 millisecs ran 0 xpaths, 0 matched, 0 didn't match\n"}));
}

TEST_F(CssEngineTest, LargeIndexEntriesAboveFiftyRules)
{
    // The limit is tested from both sides, in named entries (p, .c) and in the other rules (*,
    // [a]). Exactly 50 rules gives no line; 51 does.
    Cache("k50", Repeat("p{x:1}", 50) + Repeat("*{x:1}", 50), "http://a.test/50.css");
    Cache("k51", Repeat(".c{x:1}", 51) + Repeat("[a]{x:1}", 51), "http://a.test/51.css");
    const auto entries = Statistics();
    std::vector<std::string> index;
    for (const auto& e : entries)
        if (e.find("rules in") != std::string::npos || e.rfind("other rules", 0) == 0)
            index.push_back(e);
    EXPECT_EQ(index,
              (std::vector<std::string>{"classes largest map entry c = 51 rules in http://a.test/51.css\n",
                                        "other rules=51 rules in http://a.test/51.css\n"}));
}

TEST_F(CssEngineTest, SlowSelectorsTotalsAndSharedStyles)
{
    const Sheet sheet = Cache("key", "p, q{x:1} a > b{y:2}", "http://a.test/s.css");
    auto& first = StyleRule(sheet, 0);
    first.useCount = 1;
    // The timer counts nanoseconds: 5,000,000 is logged as 5 msecs, and it is also the whole
    // total, as no other timer is set.
    first.selectors[0]->timer.m_elapsed = 5'000'000; // 5 ms
    first.selectors[0]->matches = 3;
    first.selectors[0]->calls = 4;
    first.selectors[0]->xpaths = 2;
    first.selectors[0]->xpath = L"//p";
    StyleRule(sheet, 1).useCount = 2;
    // The totals come from these counters and not from the selectors: 10 run less 4 matched gives
    // 6 unmatched, though the selector itself has 2. One shared style out of 1 + 2 gives 33%.
    g_cssMatchCounters.xpathsRun = 10;
    g_cssMatchCounters.xpathsMatched = 4;
    g_cssMatchCounters.stylesShared = 1;
    g_cssMatchCounters.stylesUnshared = 2;

    EXPECT_EQ(Statistics(), (std::vector<std::string>{
                                "CSS Selectors: slow p\t5 msecs\t3 matches\t4 calls\t2 xpaths\n",
                                "CSS Selectors: 2 xpaths\t//p\n",
                                "CSS Selectors: 5 millisecs ran 10 xpaths, 4 matched, 6 didn't match\n",
                                "CSS Styles: 33% styles shared\n",
                                "LogUnusedRules: key\n",
                            }));
}

TEST_F(CssEngineTest, UnusedRules)
{
    // Three style rules with declarations, one of them used; an at-rule does not count.
    const Sheet a = Cache("a", "@media print { p{x:1} } q{x:1} r{x:1}", "");
    // Nested rules follow their at-rule in the list: 0 is @media, 1 is p, 2 is q and 3 is r.
    // Marking q as used leaves p and r, so 2 of 3, cut down to 66%.
    StyleRule(a, 2).useCount = 1;
    // Two rules, both unused: too few to report.
    Cache("b", "p{x:1} q{x:1}", "http://a.test/b.css");
    // A rule without declarations is never unused.
    const Sheet c = Cache("c", "p{} q{x:1} r{x:1}", "http://a.test/c.css");
    StyleRule(c, 1).useCount = 1;
    StyleRule(c, 2).useCount = 1;

    std::vector<std::string> unused;
    for (const auto& e : Statistics())
        if (e.rfind("CSS Selectors", 0) != 0)
            unused.push_back(e);
    // Sorted so that the test does not depend on the order in which the cache yields its sheets.
    // Sheets b and c still give their name line, without a percentage.
    std::sort(unused.begin(), unused.end());
    EXPECT_EQ(unused, (std::vector<std::string>{"CSS 66% rules unused (2 of 3) \n", "LogUnusedRules: a\n",
                                                "LogUnusedRules: b\n", "LogUnusedRules: c\n"}));
}

TEST_F(CssEngineTest, NothingIsLoggedWhileTheLogIsOff)
{
    // The log is not started here, unlike in Statistics, so even a sheet with three unused rules
    // must not create the log file.
    Cache("a", "p{x:1} q{x:1} r{x:1}", "");
    CCssEngine::LogStatistics();
    LogUnusedRules();
    EXPECT_FALSE(std::filesystem::exists(LogPath()));
}

} // namespace
