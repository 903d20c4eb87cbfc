/*
 * Turns scheduled scans into property-list dictionaries and back, and replaces the whole stored
 * set on disk in one save. Reading goes from the folder's file names to parsed dictionaries to
 * ScheduledScan values, and an entry that breaks a rule on the way is dropped instead of reported.
 * Saving goes the other way: each scan yields the loader's job files and one property list, all
 * held as pending files until the last one is complete. Only then are they committed, labels no
 * longer used unloaded and deleted, and the current ones loaded. The label, built from the
 * application id and a number, ties a property list to its job files, so both directions depend on
 * the same prefix and suffixes.
 */
#include "Schedules/LaunchAgentStore.h"

#include "Foundation/Files/ReplacingFile.h"
#include "Foundation/Text/TextConversion.h"
#include "Schedules/PropertyListFile.h"
#include "Schedules/UserConfigFolder.h"
#include "Text/StringMethods.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <set>

namespace
{
// A number that fits 32 bits and is not negative.
std::optional<int> SmallNumber(const PropertyListValue* value)
{
    // A missing key and a value of another type are treated alike, so callers can pass the result
    // of Find directly.
    if (!value || !value->GetNumber())
        return std::nullopt;
    // The range is checked on the 64-bit value, before the cast: 2147483648 is refused here
    // instead of turning into some other int. Negative numbers are refused too, which is how a
    // stored year of -1 reads back as no year.
    const int64_t number = *value->GetNumber();
    if (number < 0 || number > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int>(number);
}

// Text under a key, where a missing key, a value that is not text and an empty text all give
// nothing. The writer puts the site keys in every file, so this is what turns an empty site back
// into an absent one.
std::optional<std::string> OptionalText(const PropertyListValue& dictionary, const char* key)
{
    const PropertyListValue* const value = dictionary.Find(key);
    if (!value || !value->GetString() || value->GetString()->empty())
        return std::nullopt;
    return *value->GetString();
}

// Bare names, in whatever order the system lists them. A folder that is missing or cannot be read
// gives an empty list, and an error midway ends the list with the names found so far; nothing is
// thrown for either.
std::vector<std::string> FolderEntryNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error))
        names.push_back(entry->path().filename().string());
    return names;
}

// The Once schedule of a dictionary interval, or nothing.
std::optional<ScheduledScan> ReadOnceSchedule(const PropertyListValue& interval,
                                              const PropertyListValue& file, std::string report,
                                              std::optional<std::string> siteURL,
                                              std::optional<std::string> siteTitle)
{
    // Four of the numbers come from the interval, but the year comes from the file's top level,
    // where GetPropertyListForScheduledScan puts it. If one of the five is missing the schedule is
    // refused, as no default could stand in for it.
    const std::optional<int> minute =
        SmallNumber(interval.Find(LaunchAgentStore::kCalendarIntervalMinuteKey));
    const std::optional<int> hour = SmallNumber(interval.Find(LaunchAgentStore::kCalendarIntervalHourKey));
    const std::optional<int> day = SmallNumber(interval.Find(LaunchAgentStore::kCalendarIntervalDayKey));
    const std::optional<int> month = SmallNumber(interval.Find(LaunchAgentStore::kCalendarIntervalMonthKey));
    const std::optional<int> year = SmallNumber(file.Find(LaunchAgentStore::kSiteDateYearKey));
    // The ranges are checked before the chrono types are built, because chrono::day and
    // chrono::month keep only small unsigned values reliably.
    if (!minute || !hour || !day || !month || !year || *minute > 59 || *hour > 23 || *day < 1 || *day > 31 ||
        *month < 1 || *month > 12 || *year < 1 || *year > 9999)
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(*year), std::chrono::month(*month),
                                           std::chrono::day(*day)};
    // Catches days that pass the range check but are not in that month: 31 April, or 29 February
    // 2023.
    if (!date.ok())
        return std::nullopt;
    return ScheduledScan(date, *hour, *minute, std::move(report), std::move(siteURL), std::move(siteTitle));
}

// The Weekly or Monthly schedule of an array interval, or nothing.
std::optional<ScheduledScan> ReadRepeatingSchedule(const PropertyListValue::Array& entries,
                                                   std::string report, std::optional<std::string> siteURL,
                                                   std::optional<std::string> siteTitle)
{
    // The code after the loop dereferences hour, minute and frequency, which only an entry can
    // set, so an empty array has to stop here.
    if (entries.empty())
        return std::nullopt;
    std::optional<int> hour;
    std::optional<int> minute;
    std::optional<uint64_t> frequency;
    std::vector<int> days;
    // The first entry fixes the time and the kind, and the later ones must agree with it. Weekday
    // 1 at 9:30 and Weekday 3 at 9:30 give a weekly schedule with days {1, 3}; a second entry at
    // 9:45, or one with Day in place of Weekday, makes the whole file unreadable as a schedule.
    for (const PropertyListValue& entry : entries)
    {
        if (!entry.GetDictionary())
            return std::nullopt;
        const PropertyListValue* const entryHour = entry.Find(LaunchAgentStore::kCalendarIntervalHourKey);
        const PropertyListValue* const entryMinute = entry.Find(LaunchAgentStore::kCalendarIntervalMinuteKey);
        // Both values must be numbers before the comparison for later entries below, which
        // dereferences them without going through SmallNumber.
        if (!entryHour || !entryHour->GetNumber() || !entryMinute || !entryMinute->GetNumber())
            return std::nullopt;
        if (!hour)
        {
            hour = SmallNumber(entryHour);
            minute = SmallNumber(entryMinute);
            if (!hour || !minute || *hour > 23 || *minute > 59)
                return std::nullopt;
        }
        else if (*entryHour->GetNumber() != *hour || *entryMinute->GetNumber() != *minute)
            return std::nullopt;
        const PropertyListValue* const weekday = entry.Find(LaunchAgentStore::kCalendarIntervalWeekdayKey);
        const PropertyListValue* const day = entry.Find(LaunchAgentStore::kCalendarIntervalDayKey);
        // True when both keys are present or both are absent; an entry must have exactly one of
        // them, since that key decides between weekly and monthly.
        if ((weekday == nullptr) == (day == nullptr))
            return std::nullopt;
        const uint64_t kind = weekday ? ScheduledScan::kWeekly : ScheduledScan::kMonthly;
        const std::optional<int> number = SmallNumber(weekday ? weekday : day);
        // Weekdays run from 1 to 7 and days of the month from 1 to 28, the last day that every
        // month has. A repeated day is refused as well, so the list handed to ScheduledScan holds
        // distinct days, in file order.
        if ((frequency && *frequency != kind) || !number || *number < 1 || *number > (weekday ? 7 : 28) ||
            std::find(days.begin(), days.end(), *number) != days.end())
            return std::nullopt;
        frequency = kind;
        days.push_back(*number);
    }
    return ScheduledScan(*frequency, std::move(days), *hour, *minute, std::move(report), std::move(siteURL),
                         std::move(siteTitle));
}

// Month, day and weekday are written only when set, because the reader tells weekly from monthly
// by which key is there. Hour and minute are written even when 0, since both readers refuse an
// entry without them. The entry's year is not written here; the caller stores it elsewhere in the
// file.
PropertyListValue IntervalPropertyList(const CalendarIntervalEntry& entry)
{
    PropertyListValue::Dictionary dictionary;
    if (entry.month)
        dictionary.emplace_back(LaunchAgentStore::kCalendarIntervalMonthKey, *entry.month);
    if (entry.day)
        dictionary.emplace_back(LaunchAgentStore::kCalendarIntervalDayKey, *entry.day);
    if (entry.weekday)
        dictionary.emplace_back(LaunchAgentStore::kCalendarIntervalWeekdayKey, *entry.weekday);
    dictionary.emplace_back(LaunchAgentStore::kCalendarIntervalHourKey, entry.hour);
    dictionary.emplace_back(LaunchAgentStore::kCalendarIntervalMinuteKey, entry.minute);
    return dictionary;
}

// A complete new file waiting beside its place.
struct PendingFile
{
    std::filesystem::path target;
    std::unique_ptr<CReplacingFile> file;
};

// Returns 0, or an error number that the caller passes to strerror. The file joins the pending
// list only after its text was written in full, so everything in that list is ready to commit, in
// the order it was added.
int WritePending(const std::filesystem::path& target, const std::string& text,
                 std::vector<PendingFile>& pending)
{
    auto file = std::make_unique<CReplacingFile>();
    // A dot first: the temporary file is nobody's job or schedule.
    int error = file->Create(Utf8ToOs(target.string()), "." + target.filename().string() + ".");
    if (error == 0)
        error = file->Write(text.data(), text.size());
    if (error == 0)
        pending.push_back({target, std::move(file)});
    return error;
}
} // namespace

// Only keeps its arguments; the folders are made by the first save, and until then listing finds
// nothing.
LaunchAgentStore::LaunchAgentStore(std::filesystem::path agentsFolder, std::string applicationId,
                                   std::string program, LaunchAgentLoader loader)
    : m_agentsFolder(std::move(agentsFolder)), m_applicationId(std::move(applicationId)),
      m_program(std::move(program)), m_loader(std::move(loader))
{
}

LaunchAgentStore LaunchAgentStore::ForCurrentUser(const std::string& applicationId)
{
    std::error_code error;
    // The link names the running executable, and its folder is taken as the place of the
    // command-line program: /opt/app/bin/window gives /opt/app/bin/quorv. If the link cannot be
    // read, the bare name is used.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return LaunchAgentStore(UserConfigFolder() / "quorv" / "LaunchAgents", applicationId,
                            error ? std::string("quorv") : (self.parent_path() / "quorv").string(),
                            LaunchAgentLoader::ForCurrentUser());
}

// This prefix is how own files are recognised in both folders. Files saved under a different
// prefix are neither listed nor cleaned up, so changing it orphans the existing ones.
std::string LaunchAgentStore::GetApplaunchdString() const
{
    return m_applicationId + ".scheduledscan";
}

// Callers count from 1. The zero padding only reaches 9, so labels from 100 on are one character
// longer, which the sort of the paths allows for.
std::string LaunchAgentStore::GetlaunchdStringForScheduledScanWithIDNumber(int number) const
{
    return GetApplaunchdString() + (number < 10 ? "0" : "") + std::to_string(number);
}

// Chooses files by name alone; their contents are checked when they are read.
std::vector<std::filesystem::path> LaunchAgentStore::GetPathsOfScheduledScansPlistFiles() const
{
    std::vector<std::filesystem::path> paths;
    for (const std::string& name : FolderEntryNames(m_agentsFolder))
        if (StringMethods::CheckIfStringEndsWithSubstring(name, GetPlistSuffix()) &&
            StringMethods::CheckIfStringStartsWithSubstring(name, GetApplaunchdString()))
            paths.push_back(m_agentsFolder / name);
    // In the order of their numbers (the folder's own order is no order): the table keeps its rows.
    std::sort(paths.begin(), paths.end(),
              [](const std::filesystem::path& a, const std::filesystem::path& b)
              {
                  const std::string first = a.filename().string();
                  const std::string second = b.filename().string();
                  // Prefix and suffix are the same length in all names, so a shorter name means a
                  // smaller number. Comparing text alone would put 100 before 99; with the length
                  // first, 99 comes before 100.
                  return first.size() != second.size() ? first.size() < second.size() : first < second;
              });
    return paths;
}

// A schedule's place in the result need not match its file number: if file 02 cannot be read, the
// schedule from 03 comes second, and the next save of that list gives it number 02.
std::vector<ScheduledScan> LaunchAgentStore::GetListOfScheduledScans() const
{
    std::vector<ScheduledScan> scans;
    for (const std::filesystem::path& path : GetPathsOfScheduledScansPlistFiles())
        if (const std::optional<PropertyListValue> file = PropertyListFile::Read(path))
            if (std::optional<ScheduledScan> scan = GetScheduledScanFromPropertyListFileDictionary(*file))
                scans.push_back(std::move(*scan));
    return scans;
}

std::optional<std::string> LaunchAgentStore::GetScheduledScanReportLocationFromPropertyListFileDictionary(
    const PropertyListValue& dictionary)
{
    const PropertyListValue* const arguments = dictionary.Find(kArgumentsKey);
    // The arguments are the program, -automap and the report, so the report is at index 2 and at
    // least three are needed. GetPropertyListForScheduledScan writes them in this order.
    if (!arguments || !arguments->GetArray() || arguments->GetArray()->size() <= 2)
        return std::nullopt;
    const std::string* const report = (*arguments->GetArray())[2].GetString();
    // The report is the plain path the rescan opens (blanks and all).
    if (!report || StringMethods::CheckIfStringIsEmpty(*report))
        return std::nullopt;
    return *report;
}

std::optional<ScheduledScan>
LaunchAgentStore::GetScheduledScanFromPropertyListFileDictionary(const PropertyListValue& dictionary)
{
    std::optional<std::string> report =
        GetScheduledScanReportLocationFromPropertyListFileDictionary(dictionary);
    if (!report)
        return std::nullopt;
    std::optional<std::string> siteURL = OptionalText(dictionary, kSiteURLKey);
    std::optional<std::string> siteTitle = OptionalText(dictionary, kSiteTitleKey);
    const PropertyListValue* const interval = dictionary.Find(kCalendarIntervalKey);
    if (!interval)
        return std::nullopt;
    // The type of the interval decides the kind of schedule: a dictionary is a single run, an
    // array a repeating one, and anything else is no schedule.
    if (interval->GetDictionary())
        return ReadOnceSchedule(*interval, dictionary, std::move(*report), std::move(siteURL),
                                std::move(siteTitle));
    if (const PropertyListValue::Array* const entries = interval->GetArray())
        return ReadRepeatingSchedule(*entries, std::move(*report), std::move(siteURL), std::move(siteTitle));
    return std::nullopt;
}

PropertyListValue LaunchAgentStore::GetPropertyListForScheduledScan(const ScheduledScan& scan,
                                                                    int number) const
{
    const CalendarInterval interval = scan.GetCalendarIntervalForScheduledScan();
    PropertyListValue calendar;
    std::optional<int> year;
    if (interval.once)
    {
        // The year is kept beside the interval: the scheduler's own interval
        // would run again every year on that day.
        CalendarIntervalEntry entry =
            interval.entries.empty() ? CalendarIntervalEntry{} : interval.entries[0];
        if (!interval.entries.empty())
            calendar = IntervalPropertyList(entry);
        // A single run always gets a year key. Without a known year it is -1, which the reader
        // refuses, so such a file does not come back as a schedule.
        year = entry.year.value_or(-1);
    }
    else
    {
        PropertyListValue::Array entries;
        for (const CalendarIntervalEntry& entry : interval.entries)
            entries.push_back(IntervalPropertyList(entry));
        calendar = entries.empty() ? PropertyListValue() : PropertyListValue(std::move(entries));
    }
    PropertyListValue::Dictionary file;
    file.emplace_back(kLabelKey, GetlaunchdStringForScheduledScanWithIDNumber(number));
    // The order must match the reader, which takes the report from index 2, and the command must
    // match the one SaveScheduledScans hands to the loader, or the stored list and the actual job
    // would differ.
    file.emplace_back(
        kArgumentsKey,
        PropertyListValue::Array{m_program, "-automap", scan.GetFullStringForScheduledScanReportLocation()});
    file.emplace_back(kCalendarIntervalKey, std::move(calendar));
    file.emplace_back(kSiteURLKey, scan.GetFullStringForScheduledScanSiteURL());
    file.emplace_back(kSiteTitleKey, scan.GetFullStringForScheduledScanSiteTitle());
    if (year)
        file.emplace_back(kSiteDateYearKey, *year);
    return file;
}

std::vector<std::string> LaunchAgentStore::GetStoredLabels() const
{
    // A set, because a label normally turns up three times: as property list, service and timer.
    // Looking in the job folder too finds labels of which only a job file is left, so that a save
    // can remove those as well.
    std::set<std::string> labels;
    for (const std::filesystem::path& path : GetPathsOfScheduledScansPlistFiles())
        labels.insert(path.stem().string());
    for (const std::string& name : FolderEntryNames(m_loader.GetJobFolder()))
        if (StringMethods::CheckIfStringStartsWithSubstring(name, GetApplaunchdString()))
            for (const char* suffix : {".service", ".timer"})
                if (StringMethods::CheckIfStringEndsWithSubstring(name, suffix))
                    labels.insert(name.substr(0, name.size() - std::strlen(suffix)));
    return {labels.begin(), labels.end()};
}

LaunchAgentStore::SaveResult
LaunchAgentStore::SaveScheduledScans(const std::vector<ScheduledScan>& scans) const
{
    SaveResult result;
    std::error_code folderError;
    std::filesystem::create_directories(m_agentsFolder, folderError);
    if (!folderError)
        std::filesystem::create_directories(m_loader.GetJobFolder(), folderError);
    if (folderError)
    {
        result.error = "The folder for scheduled scans cannot be made: " + folderError.message() + ".";
        return result;
    }

    // 1. Every new file, complete, beside its place; any failure leaves the old set as it was.
    std::vector<PendingFile> pending;
    std::vector<std::string> labels;
    for (size_t i = 0; i < scans.size(); ++i)
    {
        const int number = static_cast<int>(i) + 1;
        const std::string label = GetlaunchdStringForScheduledScanWithIDNumber(number);
        // The reason for a refusal goes straight into result.error, and the schedule's number is
        // put in front of it below.
        const std::optional<std::vector<LaunchAgentLoader::JobFile>> jobs = m_loader.PrepareJobFiles(
            label, {m_program, "-automap", scans[i].GetFullStringForScheduledScanReportLocation()},
            scans[i].GetCalendarIntervalForScheduledScan(), &result.error);
        const std::optional<std::string> plist =
            PropertyListFile::Serialise(GetPropertyListForScheduledScan(scans[i], number));
        if (!jobs || !plist)
        {
            // Replaces whatever the loader reported, so when both steps fail this is the reason
            // shown.
            if (!plist)
                result.error = "The report's location holds a character that cannot be stored.";
            result.error = "Schedule " + std::to_string(number) + ": " + result.error;
            return result;
        }
        for (const LaunchAgentLoader::JobFile& job : *jobs)
            if (const int error = WritePending(m_loader.GetJobFolder() / job.name, job.text, pending))
            {
                result.error =
                    "A scheduled scan cannot be written: " + std::string(std::strerror(error)) + ".";
                return result;
            }
        if (const int error = WritePending(m_agentsFolder / (label + GetPlistSuffix()), *plist, pending))
        {
            result.error = "A scheduled scan cannot be written: " + std::string(std::strerror(error)) + ".";
            return result;
        }
        labels.push_back(label);
    }

    // 2. The new files take their places (each rename replaces one old file whole).
    const std::vector<std::string> stored = GetStoredLabels();
    for (PendingFile& file : pending)
        if (const int error = file.file->Commit())
        {
            result.error = "A scheduled scan cannot be written: " + std::string(std::strerror(error)) + ".";
            return result;
        }
    result.saved = true;

    // 3. Only now: the schedules no longer in the list go.
    std::vector<std::string> stale;
    for (const std::string& label : stored)
        if (std::find(labels.begin(), labels.end(), label) == labels.end())
            stale.push_back(label);
    // The timers are stopped while their files still exist; deleting first would leave the
    // scheduler with timers whose files are gone.
    result.loaded = m_loader.Unload(stale);
    for (const std::string& label : stale)
    {
        // A failed removal does not fail the save. The file left behind keeps its label in
        // GetStoredLabels, so the next save with no use for that label tries again.
        std::error_code ignored;
        std::filesystem::remove(m_agentsFolder / (label + GetPlistSuffix()), ignored);
        for (const std::string& name : m_loader.GetJobFileNames(label))
            std::filesystem::remove(m_loader.GetJobFolder() / name, ignored);
    }
    // Load stands first in the expression so that it runs even when Unload failed. It is also
    // called with an empty list, which still makes the scheduler notice the removed files.
    result.loaded = m_loader.Load(labels) && result.loaded;
    // saved stays true here: the files are in place, and only the scheduler's part is reported as
    // failed.
    if (!result.loaded)
        result.error =
            "The scheduled scans were saved, but the user's service manager (systemctl --user) did "
            "not take them.";
    return result;
}
