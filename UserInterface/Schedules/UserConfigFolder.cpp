/*
 * Takes the folder from the environment first and from the user's account entry last, accepting
 * absolute paths only.
 */
#include "Schedules/UserConfigFolder.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

std::filesystem::path UserConfigFolder()
{
    const char* const config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return config;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
    {
        // Without an account entry the base is "/", giving "/.config".
        const passwd* const entry = getpwuid(getuid());
        home = entry ? entry->pw_dir : "/";
    }
    return std::filesystem::path(home) / ".config";
}
