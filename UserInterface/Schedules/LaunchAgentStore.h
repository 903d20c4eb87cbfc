#pragma once
// The scheduled scans as launch agents: one property list per schedule in
// the user's launch-agents folder (the stored form of a schedule, named by
// its label), each loaded into the system's scheduler (LaunchAgentLoader) so
// that it runs "quorv -automap REPORT" at the schedule's times. The folder is
// the only truth: listing reads it, saving replaces the whole set.
#include "Schedules/LaunchAgentLoader.h"
#include "Schedules/PropertyListValue.h"
#include "Schedules/ScheduledScan.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class LaunchAgentStore
{
public:
    static constexpr const char* kLabelKey = "Label";
    static constexpr const char* kArgumentsKey = "ProgramArguments";
    static constexpr const char* kCalendarIntervalKey = "StartCalendarInterval";
    static constexpr const char* kCalendarIntervalHourKey = "Hour";
    static constexpr const char* kCalendarIntervalMinuteKey = "Minute";
    static constexpr const char* kCalendarIntervalDayKey = "Day";
    static constexpr const char* kCalendarIntervalWeekdayKey = "Weekday";
    static constexpr const char* kCalendarIntervalMonthKey = "Month";
    static constexpr const char* kCalendarIntervalYearKey = "Year";
    static constexpr const char* kSiteURLKey = "SiteURL";
    static constexpr const char* kSiteTitleKey = "SiteTitle";
    static constexpr const char* kSiteDateYearKey = "ScanDateYear";

    struct SaveResult
    {
        bool saved = false;  // every file written (else nothing was removed)
        bool loaded = false; // and the scheduler took them
        std::string error;   // why not, for the user
    };

    // The agents' folder, the application's identifier (the labels begin with
    // it), the program each agent runs, and the scheduler.
    LaunchAgentStore(std::filesystem::path agentsFolder, std::string applicationId, std::string program,
                     LaunchAgentLoader loader);

    // The signed-in user's store: $XDG_CONFIG_HOME/quorv/LaunchAgents, the
    // command-line program beside the running one, the user's scheduler.
    static LaunchAgentStore ForCurrentUser(const std::string& applicationId);

    const std::filesystem::path& GetAgentsFolder() const { return m_agentsFolder; }
    static std::string GetPlistSuffix() { return ".plist"; }
    // "<application id>.scheduledscan"
    std::string GetApplaunchdString() const;
    // The prefix and the number, two digits at least: …01, …12, …100.
    std::string GetlaunchdStringForScheduledScanWithIDNumber(int number) const;

    // The application's own property lists in the folder, by number.
    std::vector<std::filesystem::path> GetPathsOfScheduledScansPlistFiles() const;
    // The schedules of the readable ones; the others are left for the next save to remove.
    std::vector<ScheduledScan> GetListOfScheduledScans() const;

    static std::optional<std::string>
    GetScheduledScanReportLocationFromPropertyListFileDictionary(const PropertyListValue& dictionary);
    static std::optional<ScheduledScan>
    GetScheduledScanFromPropertyListFileDictionary(const PropertyListValue& dictionary);
    PropertyListValue GetPropertyListForScheduledScan(const ScheduledScan& scan, int number) const;

    // Replaces the stored schedules with the list, numbered 01, 02, … in list
    // order. Every new file is written beside its place first; only when all
    // are complete do they replace the old ones, and only then are the
    // schedules no longer in the list unloaded and removed.
    SaveResult SaveScheduledScans(const std::vector<ScheduledScan>& scans) const;

private:
    // Labels of every own file: property lists and the scheduler's job files.
    std::vector<std::string> GetStoredLabels() const;

    std::filesystem::path m_agentsFolder;
    std::string m_applicationId;
    std::string m_program;
    LaunchAgentLoader m_loader;
};
