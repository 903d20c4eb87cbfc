/*
 * Saves lists of scheduled scans through the launch agent store into a private home and checks the
 * property lists, the systemd units and the systemctl calls that come of it. The fake systemctl's
 * log shows which calls were made and in what order, and a file named "fail" in the home makes
 * those calls end in an error. Tests look at the folders, the file texts or the log, and several
 * read the list back through the store. PATH belongs to the whole process, so SetUp changes it and
 * TearDown puts it back around each test.
 */
#include "Schedules/LaunchAgentStore.h"

#include "Schedules/PropertyListFile.h"
#include "Support/TestHome.h"
#include "UserInterface/Schedules/SystemdAnalyze.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{
using namespace std::chrono;
namespace fs = std::filesystem;

constexpr const char* kAppId = "com.quorvane.Quorv";
// The app id with ".scheduledscan" added; a schedule's number follows directly, as in
// "...scheduledscan01", and the file extension after that.
constexpr const char* kPrefix = "com.quorvane.Quorv.scheduledscan";

// A file that is missing gives an empty string, not an error, so a test that must tell "no log"
// from "empty log" asks fs::exists instead.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& path, const std::string& text)
{
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file is complete before the next one runs it or reads it. Earlier content is replaced.
    std::ofstream(path) << text;
}

// A private home (config folder under it) with a fake "systemctl" first on
// PATH that records its arguments, one run a line; the real service manager
// is never asked.
class LaunchAgentStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_bin = m_home.Root() / "bin";
        fs::create_directories(m_bin);
        m_log = m_home.Root() / "systemctl.log";
        // "$*" joins the arguments with spaces into one log line. The last command decides the
        // exit status: 0 while no "fail" file exists, 1 once there is one. The call is logged in
        // both cases.
        WriteText(m_bin / "systemctl", "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + m_log.string() +
                                           "'\n[ ! -e '" + (m_home.Root() / "fail").string() + "' ]\n");
        // Without the execute permission the search along PATH would pass over the script and
        // could reach the real systemctl.
        fs::permissions(m_bin / "systemctl", fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        // Copied at once, because the setenv below may make the pointer from getenv invalid.
        m_oldPath = path ? path : "";
        // The old folders stay behind the fake's, so other programs are still found.
        setenv("PATH", (m_bin.string() + ":" + m_oldPath).c_str(), 1);
    }

    void TearDown() override { setenv("PATH", m_oldPath.c_str(), 1); }

    LaunchAgentStore Store() const { return LaunchAgentStore::ForCurrentUser(kAppId); }
    // The expected folders are spelled out here and not asked of the store, so that a store using
    // other folders fails the tests.
    fs::path Agents() const { return m_home.Root() / "config" / "quorv" / "LaunchAgents"; }
    fs::path Units() const { return m_home.Root() / "config" / "systemd" / "user"; }
    std::string Log() const { return ReadText(m_log); }
    // Removing a log that does not exist is no error. After this call the log exists again only if
    // systemctl has been run, which the failed-save test relies on.
    void ClearLog() const { fs::remove(m_log); }

    // Throws if the folder does not exist, so a test that expects an empty list of names also
    // expects the folder itself to remain.
    std::vector<std::string> Names(const fs::path& folder) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no fixed order; sorting makes the comparison with a literal list
        // possible. "01.service" comes before "01.timer", and both before "02.service".
        std::sort(names.begin(), names.end());
        return names;
    }

    // Days count from Monday as 1, so the default {1, 3} is Monday and Wednesday, at 09:30.
    static ScheduledScan Weekly(std::string report, std::vector<int> days = {1, 3})
    {
        return ScheduledScan(ScheduledScan::kWeekly, std::move(days), 9, 30, std::move(report),
                             "https://example.org/", "example.org");
    }

    TestHome m_home;
    fs::path m_bin;
    fs::path m_log;
    std::string m_oldPath;
};

TEST_F(LaunchAgentStoreTest, LabelsAndFolders)
{
    const LaunchAgentStore store = Store();
    EXPECT_EQ(store.GetApplaunchdString(), kPrefix);
    // The number is padded to at least two digits but never cut: 1 gives "01", 12 stays "12" and
    // 100 gives "100".
    EXPECT_EQ(store.GetlaunchdStringForScheduledScanWithIDNumber(1), std::string(kPrefix) + "01");
    EXPECT_EQ(store.GetlaunchdStringForScheduledScanWithIDNumber(12), std::string(kPrefix) + "12");
    EXPECT_EQ(store.GetlaunchdStringForScheduledScanWithIDNumber(100), std::string(kPrefix) + "100");
    EXPECT_EQ(store.GetAgentsFolder(), Agents());
    // No folder: an empty list.
    EXPECT_TRUE(store.GetListOfScheduledScans().empty());
}

// Goes through a list's life: three schedules, then two, then none. Numbers follow the position in
// the saved list, so a schedule's files can change their number from one save to the next.
TEST_F(LaunchAgentStoreTest, SavesRenumbersAndRemovesWithTheServiceManager)
{
    const LaunchAgentStore store = Store();
    // The result has two parts: "saved" tells of the files, "loaded" of the service manager's
    // answer.
    const LaunchAgentStore::SaveResult first =
        store.SaveScheduledScans({Weekly("/r/one.site"), Weekly("/r/two.site"), Weekly("/r/three.site")});
    ASSERT_TRUE(first.saved) << first.error;
    EXPECT_TRUE(first.loaded) << first.error;
    const std::string p = kPrefix;
    EXPECT_EQ(Names(Agents()), (std::vector<std::string>{p + "01.plist", p + "02.plist", p + "03.plist"}));
    EXPECT_EQ(Names(Units()), (std::vector<std::string>{p + "01.service", p + "01.timer", p + "02.service",
                                                        p + "02.timer", p + "03.service", p + "03.timer"}));
    // The reload has to come before enable and restart, since the service manager must first read
    // the new unit files. The timers go together into one call of each kind.
    EXPECT_EQ(Log(), "--user daemon-reload\n--user enable " + p + "01.timer " + p + "02.timer " + p +
                         "03.timer\n--user restart " + p + "01.timer " + p + "02.timer " + p + "03.timer\n");

    // The second schedule deleted: the third becomes 02, the old 03 is stopped and gone.
    ClearLog();
    std::vector<ScheduledScan> scans = store.GetListOfScheduledScans();
    ASSERT_EQ(scans.size(), 3u);
    // Index 1 is the schedule numbered 02. What remains is one.site and three.site, which the save
    // below numbers 01 and 02.
    scans.erase(scans.begin() + 1);
    ASSERT_TRUE(store.SaveScheduledScans(scans).saved);
    EXPECT_EQ(Names(Agents()), (std::vector<std::string>{p + "01.plist", p + "02.plist"}));
    EXPECT_EQ(Names(Units()),
              (std::vector<std::string>{p + "01.service", p + "01.timer", p + "02.service", p + "02.timer"}));
    // The surplus 03 is the one timer disabled, ahead of the reload. 02 keeps its name but now
    // holds another schedule, so it needs the restart: enabling alone would leave an already
    // running timer on its old times.
    EXPECT_EQ(Log(), "--user disable --now " + p + "03.timer\n--user daemon-reload\n--user enable " + p +
                         "01.timer " + p + "02.timer\n--user restart " + p + "01.timer " + p + "02.timer\n");
    const std::vector<ScheduledScan> after = store.GetListOfScheduledScans();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1].GetFullStringForScheduledScanReportLocation(), "/r/three.site");

    // Removing the last schedule leaves no own file.
    ClearLog();
    // An empty list is a valid save. It disables both timers and reloads, with no enable or
    // restart, as no timer is left to name.
    ASSERT_TRUE(store.SaveScheduledScans({}).saved);
    EXPECT_TRUE(Names(Agents()).empty());
    EXPECT_TRUE(Names(Units()).empty());
    EXPECT_EQ(Log(), "--user disable --now " + p + "01.timer " + p + "02.timer\n--user daemon-reload\n");
}

TEST_F(LaunchAgentStoreTest, WrittenUnitsRunTheRescanAtTheSchedulesTimes)
{
    const LaunchAgentStore store = Store();
    // Holds the characters that mean something in ExecStart=: space, double quote, percent sign,
    // dollar sign and backslash.
    const std::string report = "/home/u/My \"Best\" Reports/100% $HOME\\x.site";
    ASSERT_TRUE(
        store
            .SaveScheduledScans({ScheduledScan(2031y / March / 5d, 14, 5, report, std::nullopt, std::nullopt),
                                 Weekly("/r/w.site"),
                                 ScheduledScan(ScheduledScan::kMonthly, {15, 1}, 23, 55, "/r/m.site",
                                               std::nullopt, std::nullopt)})
            .saved);
    // A string, not a path, so that adding "01.service" continues the file name and does not start
    // a new path component.
    const std::string p = Units() / kPrefix;
    // The store is expected to name the program "quorv" in the folder of the running executable,
    // which here is the test's own.
    const std::string program = (fs::read_symlink("/proc/self/exe").parent_path() / "quorv").string();
    // Inside the quotes systemd still expands % and $ and reads backslash escapes. So % is doubled
    // to %%, $ to $$, and both the quote and the backslash get a backslash before them.
    EXPECT_EQ(ReadText(p + "01.service"),
              "[Unit]\nDescription=Quorv scheduled scan com.quorvane.Quorv.scheduledscan01\n\n[Service]\n"
              "Type=oneshot\nExecStart=\"" +
                  program + "\" \"-automap\" \"/home/u/My \\\"Best\\\" Reports/100%% $$HOME\\\\x.site\"\n");
    // Compared in part, so the timer's [Unit] section is left open. Month, day, hour and minute
    // have two digits each: 5 March at 14:05 becomes 03-05 14:05:00.
    EXPECT_NE(ReadText(p + "01.timer")
                  .find("\n[Timer]\nOnCalendar=2031-03-05 14:05:00\n"
                        "Unit=com.quorvane.Quorv.scheduledscan01.service\n\n"
                        "[Install]\nWantedBy=timers.target\n"),
              std::string::npos);
    EXPECT_NE(ReadText(p + "02.timer").find("OnCalendar=Mon,Wed *-*-* 09:30:00\n"), std::string::npos);
    // The days were given as {15, 1} and are written in ascending order.
    EXPECT_NE(ReadText(p + "03.timer").find("OnCalendar=*-*-01,15 23:55:00\n"), std::string::npos);

    // The once schedule's stored form: the year beside the interval, not in it.
    const std::optional<PropertyListValue> file =
        PropertyListFile::Read(Agents() / (std::string(kPrefix) + "01.plist"));
    ASSERT_TRUE(file);
    const PropertyListValue* const interval = file->Find(LaunchAgentStore::kCalendarIntervalKey);
    ASSERT_TRUE(interval && interval->GetDictionary());
    // A once schedule has a single dictionary here, while the repeating ones use an array of
    // dictionaries.
    EXPECT_EQ(*interval, PropertyListValue(PropertyListValue::Dictionary{
                             {"Month", 3}, {"Day", 5}, {"Hour", 14}, {"Minute", 5}}));
    // launchd's calendar interval has no key for a year, so the year needs a key of its own;
    // without it the date could not be read back.
    EXPECT_EQ(*file->Find("ScanDateYear")->GetNumber(), 2031);
    // The property list holds the path as it is. The escaping checked above belongs to the unit
    // file alone.
    EXPECT_EQ(*file->Find("ProgramArguments"),
              PropertyListValue(PropertyListValue::Array{program, "-automap", report}));

    // Read back as they were written.
    std::vector<ScheduledScan> scans = store.GetListOfScheduledScans();
    ASSERT_EQ(scans.size(), 3u);
    EXPECT_EQ(scans[0].GetFullStringForScheduledScanReportLocation(), report);
    EXPECT_EQ(scans[0].GetStringForScheduledScanDays(), "5 Mar 2031");
    EXPECT_EQ(scans[0].GetStringForScheduledScanStartTime(), "14:05");
    EXPECT_EQ(scans[1].GetStringForScheduledScanDays(), "Mondays, Wednesdays");
    EXPECT_EQ(scans[1].GetFullStringForScheduledScanSiteTitle(), "example.org");
    EXPECT_EQ(scans[2].GetStringForScheduledScanDays(), "1st, 15th");
    EXPECT_EQ(scans[2].GetStringForScheduledScanStartTime(), "23:55");
}

TEST_F(LaunchAgentStoreTest, SystemdAcceptsTheUnitsOfAwkwardReportPaths)
{
    // The real program, so that systemd finds what ExecStart= runs.
    const LaunchAgentStore store(Agents(), kAppId, QUORV_BINARY, LaunchAgentLoader(Units(), "systemctl"));
    // Each path tries another difficulty: spaces, both kinds of quotes, % and $ expansions, a
    // backslash with a semicolon, and a letter outside ASCII.
    const std::string reports[] = {"/home/u/My Reports/site one.site", "/r/\"quoted\" 'single'.site",
                                   "/r/100% done $HOME ${X}.site", "/r/back\\slash;semi.site",
                                   "/r/caf\u00e9.site"};
    std::vector<ScheduledScan> scans;
    for (const std::string& report : reports)
        scans.push_back(Weekly(report));
    ASSERT_TRUE(store.SaveScheduledScans(scans).saved);
    for (size_t i = 0; i < scans.size(); ++i)
    {
        // Schedule numbers start at 1 and the index at 0, so reports[0] is found in the units
        // numbered 01.
        const std::string label = store.GetlaunchdStringForScheduledScanWithIDNumber(static_cast<int>(i) + 1);
        std::string said;
        EXPECT_TRUE(RunSystemdAnalyze({"verify", "--man=no", (Units() / (label + ".service")).string(),
                                       (Units() / (label + ".timer")).string()},
                                      &said))
            << reports[i] << ": " << said;
        // The output is searched as well as the result, so that a complaint about quoting fails
        // the test even if the run counts as a success.
        EXPECT_EQ(said.find("Unbalanced"), std::string::npos) << said;
    }
}

TEST_F(LaunchAgentStoreTest, AFailedSaveKeepsTheScheduleSetItHad)
{
    const LaunchAgentStore store = Store();
    ASSERT_TRUE(
        store.SaveScheduledScans({Weekly("/r/one.site"), Weekly("/r/two.site"), Weekly("/r/three.site")})
            .saved);
    // Kept as text, to show later that the failed save left this file exactly as it was.
    const std::string oldSecond = ReadText(Agents() / (std::string(kPrefix) + "02.plist"));

    // A report path with a line break cannot be run: nothing changes, nobody is told to stop.
    ClearLog();
    // The first schedule is valid and the second is not. The whole list is refused before a file
    // is written, so one.site is still in first place below.
    LaunchAgentStore::SaveResult result =
        store.SaveScheduledScans({Weekly("/r/new.site"), Weekly("/r/a\nb.site")});
    EXPECT_FALSE(result.saved);
    EXPECT_NE(result.error.find("line break"), std::string::npos) << result.error;
    EXPECT_EQ(store.GetListOfScheduledScans().size(), 3u);
    EXPECT_EQ(store.GetListOfScheduledScans()[0].GetFullStringForScheduledScanReportLocation(),
              "/r/one.site");
    EXPECT_FALSE(fs::exists(m_log));

    // A file that cannot take its place (a folder stands there): the third schedule is not removed.
    fs::remove(Units() / (std::string(kPrefix) + "02.timer"));
    // A file cannot be renamed over a folder, and the "x" inside keeps the folder from being
    // removed as an empty one. The new 02.timer therefore cannot be put in place.
    fs::create_directories(Units() / (std::string(kPrefix) + "02.timer") / "x");
    result = store.SaveScheduledScans({Weekly("/r/new.site"), Weekly("/r/newer.site")});
    EXPECT_FALSE(result.saved);
    // A list of two would make 03 surplus. Its files must outlive a save that fails, or the
    // failure would cost a schedule.
    EXPECT_TRUE(fs::exists(Agents() / (std::string(kPrefix) + "03.plist")));
    EXPECT_EQ(ReadText(Agents() / (std::string(kPrefix) + "02.plist")), oldSecond);
    EXPECT_TRUE(fs::exists(Units() / (std::string(kPrefix) + "03.timer")));
    EXPECT_FALSE(fs::exists(m_log));
    // And no temporary file is left behind.
    for (const fs::path& folder : {Agents(), Units()})
        for (const std::string& name : Names(folder))
            EXPECT_NE(name[0], '.') << name;
}

TEST_F(LaunchAgentStoreTest, AServiceManagerThatRefusesIsReported)
{
    // Its existence is what counts, not its content; from here on each fake systemctl run exits
    // with 1.
    WriteText(m_home.Root() / "fail", "");
    const LaunchAgentStore::SaveResult result = Store().SaveScheduledScans({Weekly("/r/one.site")});
    // The files are on disk although the service manager refused, so only "loaded" is false, and
    // the error names the command.
    EXPECT_TRUE(result.saved);
    EXPECT_FALSE(result.loaded);
    EXPECT_NE(result.error.find("systemctl --user"), std::string::npos);
}

struct BadFileCase
{
    const char* what;
    const char* body; // inside the dictionary
};

// Writes one file for each defect, with the rest of its content valid, so that the named defect is
// the reason for leaving it out. One good file beside them shows that bad neighbours do not stop
// the listing.
TEST_F(LaunchAgentStoreTest, FilesThatMakeNoScheduleAreNotListedAndGoAtTheNextSave)
{
    const std::string arguments = "<key>ProgramArguments</key><array><string>/q</string><string>-automap</"
                                  "string><string>/r.site</string></array>";
    // Builds the form of a once schedule: one dictionary, with the year's key beside it. The text
    // is copied into the result, so pointers into temporary strings are enough for the call.
    auto once = [](const char* interval, const char* year)
    { return std::string("<key>StartCalendarInterval</key><dict>") + interval + "</dict>" + year; };
    auto repeating = [](const std::string& entries)
    { return "<key>StartCalendarInterval</key><array>" + entries + "</array>"; };
    // Has no minute, so that each case can add its own.
    const std::string onceOk = "<key>Month</key><integer>3</integer><key>Day</key><integer>5</integer>"
                               "<key>Hour</key><integer>14</integer>";
    const std::string w1 = "<dict><key>Weekday</key><integer>1</integer><key>Hour</key><integer>9</integer>"
                           "<key>Minute</key><integer>30</integer></dict>";
    const std::string w3 = "<dict><key>Weekday</key><integer>3</integer><key>Hour</key><integer>9</integer>"
                           "<key>Minute</key><integer>30</integer></dict>";
    // Same minute as w1 and w3 but another hour. A schedule has one start time for all its days,
    // so these entries cannot form one schedule.
    const std::string w5at10 =
        "<dict><key>Weekday</key><integer>5</integer><key>Hour</key><integer>10</integer>"
        "<key>Minute</key><integer>30</integer></dict>";
    const std::string d2 = "<dict><key>Day</key><integer>2</integer><key>Hour</key><integer>9</integer>"
                           "<key>Minute</key><integer>30</integer></dict>";
    const std::string d29 = "<dict><key>Day</key><integer>29</integer><key>Hour</key><integer>9</integer>"
                            "<key>Minute</key><integer>30</integer></dict>";
    const std::string both =
        "<dict><key>Day</key><integer>2</integer><key>Weekday</key><integer>2</integer>"
        "<key>Hour</key><integer>9</integer><key>Minute</key><integer>30</integer></dict>";
    const std::string neither =
        "<dict><key>Hour</key><integer>9</integer><key>Minute</key><integer>30</integer></dict>";
    const std::string year = "<key>ScanDateYear</key><integer>2031</integer>";
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"minute 60",
         arguments + once((onceOk + "<key>Minute</key><integer>60</integer>").c_str(), year.c_str())},
        {"no year", arguments + once((onceOk + "<key>Minute</key><integer>5</integer>").c_str(), "")},
        {"year 0", arguments + once((onceOk + "<key>Minute</key><integer>5</integer>").c_str(),
                                    "<key>ScanDateYear</key><integer>0</integer>")},
        {"30 February",
         arguments + once("<key>Month</key><integer>2</integer><key>Day</key><integer>30</integer>"
                          "<key>Hour</key><integer>1</integer><key>Minute</key><integer>5</integer>",
                          year.c_str())},
        {"a later hour differs", arguments + repeating(w1 + w3 + w5at10)},
        {"weekday and day", arguments + repeating(w1 + d2)},
        {"both keys", arguments + repeating(both)},
        {"neither key", arguments + repeating(neither)},
        {"day 29", arguments + repeating(d29)},
        {"a repeated day", arguments + repeating(w1 + w1)},
        {"an empty array", arguments + repeating("")},
        {"no interval", arguments},
        {"an interval of text", arguments + "<key>StartCalendarInterval</key><string>daily</string>"},
        {"two arguments",
         "<key>ProgramArguments</key><array><string>/q</string><string>-automap</string></array>" +
             repeating(w1)},
        {"a blank report", "<key>ProgramArguments</key><array><string>/q</string><string>-automap</string>"
                           "<string>  \t </string></array>" +
                               repeating(w1)},
        {"a report that is no string", "<key>ProgramArguments</key><array><string>/q</string><string>-automap"
                                       "</string><integer>1</integer></array>" +
                                           repeating(w1)},
    };
    fs::create_directories(Agents());
    // Starting at 10 gives each case a two-digit number like the store's own labels: the sixteen
    // cases take 10 to 25, clear of 50 to 52 below.
    int number = 10;
    for (const auto& [what, body] : bad)
        WriteText(Agents() / (std::string(kPrefix) + std::to_string(number++) + ".plist"),
                  "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + body + "</dict></plist>");
    WriteText(Agents() / (std::string(kPrefix) + "50.plist"), "not a property list");
    // The good one beside them, and a backup that is nobody's schedule.
    WriteText(Agents() / (std::string(kPrefix) + "51.plist"),
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + arguments + repeating(w1 + w3) +
                  "</dict></plist>");
    WriteText(Agents() / (std::string(kPrefix) + "52.plist.bak"), "kept");
    const LaunchAgentStore store = Store();
    std::vector<ScheduledScan> scans = store.GetListOfScheduledScans();
    ASSERT_EQ(scans.size(), 1u);
    EXPECT_EQ(scans[0].GetFrequency(), ScheduledScan::kWeekly);
    EXPECT_EQ(scans[0].GetScheduledScanDays(), (std::vector<int>{1, 3}));
    EXPECT_EQ(scans[0].GetStartTimeHours(), 9);
    EXPECT_EQ(scans[0].GetStartTimeMinutes(), 30);
    // Paths are chosen by name, not by content: the bad files, the unreadable 50 and the good 51
    // count, while 52 does not because it ends in ".bak".
    EXPECT_EQ(store.GetPathsOfScheduledScansPlistFiles().size(), bad.size() + 2);

    ASSERT_TRUE(store.SaveScheduledScans(scans).saved);
    // The good schedule moves from 51 to 01. The unlisted files go too, since they carry the
    // store's names; the backup stays.
    EXPECT_EQ(Names(Agents()), (std::vector<std::string>{std::string(kPrefix) + "01.plist",
                                                         std::string(kPrefix) + "52.plist.bak"}));
}
} // namespace
