// The user's base folders.
#include "Settings/Linux/UserFolders.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// A relative value counts as unset: the empty result tells the callers to fall back to a folder
// under the home folder.
std::string AbsoluteVariable(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value == '/' ? std::string(value) : std::string();
}

} // namespace

std::string GetUserHome()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    // The texts of the passwd entry point into this buffer, so it has to live until pw_dir is
    // copied into the result.
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        *found->pw_dir)
        return found->pw_dir;
    return "/tmp";
}

std::string GetUserConfigHome()
{
    std::string folder = AbsoluteVariable("XDG_CONFIG_HOME");
    return folder.empty() ? GetUserHome() + "/.config" : folder;
}

std::string GetUserDataHome()
{
    std::string folder = AbsoluteVariable("XDG_DATA_HOME");
    return folder.empty() ? GetUserHome() + "/.local/share" : folder;
}

bool MakeFolderPath(const std::string& path)
{
    if (path.empty())
        return false;
    // For "/a/b" the rounds make "/a" and then "/a/b". Searching from index 1 skips the leading
    // slash, and the last round, with no slash left, takes the whole path.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1))
    {
        const std::string level = path.substr(0, slash);
        if (!level.empty() && mkdir(level.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    // EEXIST above also passes for a plain file of that name, so only this check proves that the
    // path is a folder.
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
