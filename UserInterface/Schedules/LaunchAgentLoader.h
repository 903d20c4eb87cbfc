#pragma once
// The system's side of the launch-agent store: what runs a schedule's
// program at its calendar times. Preparing gives the job files one agent
// needs (written by the store, which replaces files atomically); loading and
// unloading tell the system's scheduler. The files sit in the scheduler's own
// folder.
#include "Schedules/CalendarInterval.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class LaunchAgentLoader
{
public:
    struct JobFile
    {
        std::string name;
        std::string text;
    };

    // The scheduler's folder; the program that controls it (found on PATH
    // unless the name holds a slash).
    LaunchAgentLoader(std::filesystem::path jobFolder, std::string controlProgram);

    // The loader of the signed-in user.
    static LaunchAgentLoader ForCurrentUser();

    const std::filesystem::path& GetJobFolder() const { return m_jobFolder; }

    // The job files for a label, or nothing with the reason in *error (an
    // argument the scheduler cannot carry, an interval it cannot express).
    std::optional<std::vector<JobFile>> PrepareJobFiles(const std::string& label,
                                                        const std::vector<std::string>& arguments,
                                                        const CalendarInterval& interval,
                                                        std::string* error) const;
    // The names of the job files a label has (whether or not they exist).
    std::vector<std::string> GetJobFileNames(const std::string& label) const;

    // After the job files of the labels were written: starts their timers.
    bool Load(const std::vector<std::string>& labels) const;
    // Stops the labels' timers; the store removes their files afterwards.
    bool Unload(const std::vector<std::string>& labels) const;
    // After job files were removed.
    bool Reload() const;

private:
    std::filesystem::path m_jobFolder;
    std::string m_controlProgram;
};
