// Launch agents as systemd user units: each label has a oneshot service that
// runs the agent's program and a timer whose OnCalendar= holds the agent's
// calendar interval; loading enables and (re)starts the timer, unloading
// disables and stops it.
#include "Schedules/LaunchAgentLoader.h"

#include "Schedules/Linux/SystemctlUser.h"
#include "Schedules/Linux/SystemdUnitText.h"
#include "Schedules/UserConfigFolder.h"

namespace
{
// Only timers are ever enabled, restarted or disabled; a service is started by its timer.
std::vector<std::string> TimerNames(const std::vector<std::string>& labels)
{
    std::vector<std::string> names;
    for (const std::string& label : labels)
        names.push_back(label + ".timer");
    return names;
}

std::vector<std::string> Joined(std::vector<std::string> words, const std::vector<std::string>& more)
{
    words.insert(words.end(), more.begin(), more.end());
    return words;
}
} // namespace

LaunchAgentLoader::LaunchAgentLoader(std::filesystem::path jobFolder, std::string controlProgram)
    : m_jobFolder(std::move(jobFolder)), m_controlProgram(std::move(controlProgram))
{
}

LaunchAgentLoader LaunchAgentLoader::ForCurrentUser()
{
    return LaunchAgentLoader(UserConfigFolder() / "systemd" / "user", "systemctl");
}

// These names must stay the ones PrepareJobFiles gives its files, or stale files would not be
// found for removal.
std::vector<std::string> LaunchAgentLoader::GetJobFileNames(const std::string& label) const
{
    return {label + ".service", label + ".timer"};
}

// Builds text only and touches no file. The command is checked before the calendar, so when both
// are unusable the control character is the reason given; error may be null.
std::optional<std::vector<LaunchAgentLoader::JobFile>>
LaunchAgentLoader::PrepareJobFiles(const std::string& label, const std::vector<std::string>& arguments,
                                   const CalendarInterval& interval, std::string* error) const
{
    const std::optional<std::string> command = SystemdUnitText::ExecCommandLine(arguments);
    if (!command)
    {
        if (error)
            *error = "The report's location holds a line break or another control character.";
        return std::nullopt;
    }
    const std::optional<std::string> calendar = SystemdUnitText::CalendarExpression(interval);
    if (!calendar)
    {
        if (error)
            *error = "The schedule has no time it can run at.";
        return std::nullopt;
    }
    const std::string description = "Description=Quorv scheduled scan " + label + "\n";
    std::vector<JobFile> files;
    files.push_back({label + ".service",
                     "[Unit]\n" + description + "\n[Service]\nType=oneshot\nExecStart=" + *command + "\n"});
    // Enabling a unit follows its [Install] section, so WantedBy=timers.target is what makes the
    // timer start with the user's session manager. The service has no such section, because only
    // the timer should start it.
    files.push_back({label + ".timer", "[Unit]\n" + description + "\n[Timer]\nOnCalendar=" + *calendar +
                                           "\nUnit=" + label +
                                           ".service\n\n[Install]\nWantedBy=timers.target\n"});
    return files;
}

bool LaunchAgentLoader::Load(const std::vector<std::string>& labels) const
{
    const SystemctlUser systemctl(m_controlProgram);
    // The manager must reread its unit files before it can enable new ones or see changed
    // calendars. With no labels this is the only step, and it is enough after removals.
    bool loaded = systemctl.Run({"daemon-reload"});
    if (labels.empty())
        return loaded;
    // A timer already running keeps its old calendar until it restarts.
    loaded = systemctl.Run(Joined({"enable"}, TimerNames(labels))) && loaded;
    // Each command stands left of the && so that it runs even if an earlier one failed; the result
    // is true only if all succeeded.
    return systemctl.Run(Joined({"restart"}, TimerNames(labels))) && loaded;
}

bool LaunchAgentLoader::Unload(const std::vector<std::string>& labels) const
{
    // systemctl disable without a unit name is an error, so having nothing to unload counts as
    // success.
    if (labels.empty())
        return true;
    // --now stops the running timers as well; disable alone would only keep them from starting
    // next time.
    return SystemctlUser(m_controlProgram).Run(Joined({"disable", "--now"}, TimerNames(labels)));
}

bool LaunchAgentLoader::Reload() const
{
    return SystemctlUser(m_controlProgram).Run({"daemon-reload"});
}
