/*
 * Starts and stops the engine and checks what each step leaves behind: the host's progress and
 * status texts, loaded rules, log entries, written settings and the removed temporary folder. Some
 * tests go through the host with AppInit and AppTerm, others call CVarOriruri directly to leave
 * the rules out. The host state, settings, log and progress range are shared by the process, so
 * the fixture resets state and progress around each test. The last test stands apart and checks
 * the memory log lines against their thresholds.
 */
#include "Crawl/PageRes.h"
#include "Css/CssEngine.h"
#include "Css/CssStyleSheet.h"
#include "Engine/VarOriruri.h"
#include "Foundation/LogTestSupport.h"
#include "Foundation/Text/TextConversion.h"
#include "Host/HostTestSupport.h"
#include "Host/InFlightCheck.h"
#include "Settings/Prefs.h"
#include "Settings/RuleSet.h"

#include <algorithm>
#include <fstream>
#include <unistd.h>

namespace
{

// Puts the host state back to uninitialised before each test, as the engine's start expects a
// process in which nothing has run yet.
class EngineStartupTest : public LogFixture
{
protected:
    void SetUp() override
    {
        LogFixture::SetUp();
        CrawlerHostState.store(kHostUninitialised);
        AppResetProgress();
        m_host.Install();
        // The tests compare with this count instead of 0, so library instances that already exist
        // do not disturb them.
        m_instances = GetLibraryInstanceCount();
    }
    void TearDown() override
    {
        // One test narrows the progress range and does not widen it again; without this reset,
        // later progress values would be scaled down.
        AppResetProgress();
        CrawlerHostState.store(kHostUninitialised);
        LogFixture::TearDown();
    }

    // The shut-down wrote the settings and removed the process's temporary folder.
    void ExpectSettingsWrittenAndTempFolderGone() const
    {
        EXPECT_TRUE(std::filesystem::exists(m_home.Root() / "config" / "Quorvane Software" / "Quorvane" /
                                            "Settings.xml"));
        // An empty path never exists, so without this check the next one would pass even if no
        // folder had ever been set.
        ASSERT_FALSE(g_thePrefs.m_tmpDir.empty());
        EXPECT_FALSE(std::filesystem::exists(OsToUtf8(g_thePrefs.m_tmpDir)));
    }

    CHeadlessHost m_host;
    int m_instances = 0;
};

// The same steps are reported with and without rules, so both kinds of start are compared with
// this list.
const std::vector<double> kStartProgress = {0, 10, 50, 60, 100};

} // namespace

// Checks the full start, then the full stop, and then reads the log as a whole, since its order
// shows the order of the steps.
TEST_F(EngineStartupTest, HostStartsAndStopsTheEngineWithRules)
{
    g_theLog.Start(kLogAll);
    AppInit();
    EXPECT_EQ(AppGetState(), kHostIdle);
    EXPECT_EQ(m_host.GetProgress(), kStartProgress);
    // The last text is empty: start-up clears the status line when it has finished.
    EXPECT_EQ(m_host.GetStatusTexts(),
              (std::vector<OsString>{L"Loading rules", L"Loading dictionaries", L""}));
    EXPECT_TRUE(g_theRuleSet.IsLoaded());
    EXPECT_EQ(g_theWeb.GetStatusImages().size(), 7u);
    EXPECT_FALSE(CCssEngine::GetDefaultStyleSheet().rules.empty());
    EXPECT_EQ(g_thePrefs.m_junkWords, "at the of or to and in it &");
    EXPECT_EQ(g_thePrefs.m_documentExtension, L".site");
    // A running engine holds one library instance more, which AppTerm gives back.
    EXPECT_EQ(GetLibraryInstanceCount(), m_instances + 1);

    AppTerm();
    EXPECT_EQ(AppGetState(), kHostTerminating);
    EXPECT_FALSE(g_theRuleSet.IsLoaded());
    EXPECT_TRUE(CCssEngine::GetDefaultStyleSheet().rules.empty());
    ExpectSettingsWrittenAndTempFolderGone();
    EXPECT_EQ(GetLibraryInstanceCount(), m_instances);
    // Term shows nothing further.
    EXPECT_EQ(m_host.GetProgress(), kStartProgress);
    EXPECT_EQ(m_host.GetStatusTexts().size(), 3u);

    // The log ends with the settings dump and is closed.
    EXPECT_EQ(g_theLog.GetLevelMask(), 0u);
    EXPECT_FALSE(g_theLog.HasFile());
    const std::vector<std::string> expected = {
        "CVarOriruri::Init: g_theRuleSet.Init()\n",   "CVarOriruri::Init: g_theWeb.Init()\n",
        "CVarOriruri::Init: CTextAnalysis::Init()\n", "CVarOriruri::Init: complete\n",
        "CVarOriruri::Term: CTextAnalysis::Term()\n", "CVarOriruri::Term: g_theRuleSet.Term()\n",
        "#########Dumping CPrefs##########\n",
    };
    auto entries = Entries();
    // The two extra entries are the opening line and the settings dump, which are taken off before
    // the comparison: seven expected entries need at least nine.
    ASSERT_GE(entries.size(), expected.size() + 2);
    EXPECT_EQ(entries[0].rfind("Start logging ", 0), 0u);
    entries.erase(entries.begin());
    // The host's browser control logs its start when this process makes it.
    std::erase_if(entries, [](const std::string& entry)
                  { return entry.rfind("CBrowserControl::Init curl version ", 0) == 0; });
    // The last entry is the full settings dump.
    const std::string dump = entries.back();
    // The dump is compared by parts, not in full, since its values depend on the settings. It was
    // copied above, so removing the entry does not touch it.
    entries.pop_back();
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(dump.rfind("m_sitesMapped\t ", 0), 0u);
    // The global settings hold their map style, so the dump does not miss one.
    EXPECT_EQ(dump.find("m_mapStyle nullptr"), std::string::npos);
    EXPECT_NE(AppGetBrowserControl(), nullptr);
    // A message after the stop is turned away with 0, even though the test began with every level
    // on.
    EXPECT_EQ(g_theLog.Log(kLogAll, "CTest::After\n"), 0);
}

// Leaving out the rules drops their status text and log line, but the style sheet still loads and
// the progress values stay the same.
TEST_F(EngineStartupTest, WithoutRulesEveryOtherStepStillRuns)
{
    // At this level the log holds neither an opening line nor a settings dump, so the entries can
    // be compared as they are.
    g_theLog.Start(kLogStartup);
    CVarOriruri::Init(0);
    EXPECT_EQ(m_host.GetProgress(), kStartProgress);
    EXPECT_EQ(m_host.GetStatusTexts(), (std::vector<OsString>{L"Loading dictionaries", L""}));
    EXPECT_FALSE(g_theRuleSet.IsLoaded());
    EXPECT_FALSE(CCssEngine::GetDefaultStyleSheet().rules.empty());
    CVarOriruri::Term();
    EXPECT_EQ(Entries(), (std::vector<std::string>{
                             "CVarOriruri::Init: not loading g_theRuleSet\n",
                             "CVarOriruri::Init: CTextAnalysis::Init()\n",
                             "CVarOriruri::Init: complete\n",
                             "CVarOriruri::Term: CTextAnalysis::Term()\n",
                             "CVarOriruri::Term: g_theRuleSet.Term()\n",
                         }));
    EXPECT_EQ(GetLibraryInstanceCount(), m_instances);
}

TEST_F(EngineStartupTest, WithTheLogOffNothingIsWrittenButEveryStepRuns)
{
    AppInit();
    EXPECT_TRUE(g_theRuleSet.IsLoaded());
    EXPECT_EQ(m_host.GetProgress(), kStartProgress);
    AppTerm();
    ExpectSettingsWrittenAndTempFolderGone();
    EXPECT_FALSE(std::filesystem::exists(LogPath()));
}

TEST_F(EngineStartupTest, ProgressIsAPartOfTheHostsCurrentRange)
{
    // Started inside a sub-range, start-up fills only that part.
    AppSetProgressRange(0, 50);
    CVarOriruri::Init(0);
    // Each start-up value is halved to fit 0 to 50: 10 becomes 5, 60 becomes 30 and 100 becomes
    // 50.
    EXPECT_EQ(m_host.GetProgress(), (std::vector<double>{0, 5, 25, 30, 50}));
    CVarOriruri::Term();
}

// The process's resident and virtual sizes in MB.
std::pair<uint64_t, uint64_t> ReadOwnSizesMb()
{
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0, resident = 0;
    // The kernel lists the total size first and the resident size second, both in pages. The
    // result has them the other way round.
    statm >> pages >> resident;
    const uint64_t pageSize = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    // The shift by 20 turns bytes into whole megabytes, rounding down: 5120 pages of 4096 bytes
    // are 20 MB.
    return {(resident * pageSize) >> 20, (pages * pageSize) >> 20};
}

// Sets one threshold low at a time and keeps the other out of reach, so each line in the log can
// be traced to one call.
TEST(InFlightCheck, LogsOnlyPastItsThresholdsAndAlwaysReturnsZero)
{
    TestHome home;
    g_theLog.Start(kLogAll);
    const auto [residentMb, virtualMb] = ReadOwnSizesMb();
    // Far enough up that the process cannot grow past it during the test: sizes of 50 and 400 MB
    // give 2824.
    const uint64_t farAbove = 4 * (residentMb + virtualMb) + 1024;
    const auto countLines = [&](std::string_view text)
    {
        const auto entries = LogEntries(ReadWholeFile(home.DataFolder() / "Quorv.log"));
        return std::count_if(entries.begin(), entries.end(),
                             [&](const std::string& entry) { return entry.find(text) != std::string::npos; });
    };

    // Below both thresholds: nothing.
    SetInFlightThresholds(farAbove, farAbove);
    EXPECT_EQ(InFlightCheck(1), 0);
    // Past the resident one: a line.
    SetInFlightThresholds(1, farAbove);
    EXPECT_EQ(InFlightCheck(1), 0);
    // Past the virtual one.
    SetInFlightThresholds(farAbove, 1);
    EXPECT_EQ(InFlightCheck(1), 0);
    g_theLog.Stop();
    // Exactly one line of each kind over three calls means that the call below both thresholds
    // wrote nothing, and that neither threshold set off the other's line.
    EXPECT_EQ(countLines(" MB RAM "), 1);
    EXPECT_EQ(countLines(" MB virtual memory "), 1);
    // The thresholds outlive the test, so they are not left at values that would log at every
    // check.
    SetInFlightThresholds(500, 5000);
}
