// The platform facts the settings object derives its folders and defaults
// from: resources, data and temporary folders, the system's version text, the
// default map font and whether download threads may run.
#include "Foundation/Text/TextConversion.h"
#include "Settings/Linux/UserFolders.h"
#include "Settings/PrefsStore.h"

#include <climits>
#include <cstdlib>
#include <fontconfig/fontconfig.h>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace
{

bool IsFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder of the running program.
std::string ProgramFolder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    const std::string program(path, static_cast<size_t>(length));
    return program.substr(0, program.rfind('/'));
}

// One value of an os-release file: unquoted, with the shell escapes of a
// double-quoted value undone.
std::string OsReleaseValue(const std::string& raw)
{
    if (raw.size() >= 2 && raw.front() == '\'' && raw.back() == '\'')
        return raw.substr(1, raw.size() - 2);
    if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"')
        return raw;
    std::string value;
    for (size_t i = 1; i + 1 < raw.size(); ++i)
    {
        if (raw[i] == '\\' && i + 2 < raw.size())
            ++i;
        value += raw[i];
    }
    return value;
}

std::string ReadOsRelease(const char* path)
{
    std::ifstream file(path);
    std::string line, pretty, name, version;
    while (std::getline(file, line))
    {
        const size_t equals = line.find('=');
        if (equals == std::string::npos || line[0] == '#')
            continue;
        const std::string key = line.substr(0, equals);
        const std::string value = OsReleaseValue(line.substr(equals + 1));
        if (key == "PRETTY_NAME")
            pretty = value;
        else if (key == "NAME")
            name = value;
        else if (key == "VERSION")
            version = value;
    }
    if (!pretty.empty())
        return pretty;
    if (!version.empty())
        return name.empty() ? version : name + " " + version;
    return name;
}

struct FcPatternFree
{
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using FcPatternPtr = std::unique_ptr<FcPattern, FcPatternFree>;
struct FcConfigFree
{
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
using FcConfigPtr = std::unique_ptr<FcConfig, FcConfigFree>;

} // namespace

OsString GetResourcesFolder()
{
    // Installed: <prefix>/bin/program beside <prefix>/share/quorvane/.
    const std::string program = ProgramFolder();
    if (!program.empty())
    {
        const std::string installed = program.substr(0, program.rfind('/')) + "/share/quorvane";
        if (IsFolder(installed))
            return Utf8ToOs(installed + "/");
    }
    return Utf8ToOs(std::string(QUORV_SOURCE_RESOURCES) + "/");
}

namespace
{

// A folder of the resources that the build fills (the packed main rule
// file, the linked W3C document type definitions): a program run from the
// build tree finds it there rather than in the source tree. The name ends
// in "/".
OsString BuiltResourceFolder(const char* name)
{
    const OsString resources = GetResourcesFolder();
#ifdef QUORV_BUILD_RESOURCES
    if (resources == Utf8ToOs(std::string(QUORV_SOURCE_RESOURCES) + "/"))
        return Utf8ToOs(std::string(QUORV_BUILD_RESOURCES) + "/" + name);
#endif
    return resources + Utf8ToOs(name);
}

} // namespace

OsString GetBuiltInRulesFolder()
{
    return BuiltResourceFolder("Rules/");
}

OsString GetBuiltInSchemasFolder()
{
    return BuiltResourceFolder("Schemas/");
}

OsString GetHelperProgramPath(const char* name)
{
    const auto runnable = [](const std::string& path) { return access(path.c_str(), X_OK) == 0; };
    const std::string program = ProgramFolder();
    if (!program.empty())
    {
        const std::string installed = program.substr(0, program.rfind('/')) + "/libexec/quorvane/" + name;
        if (runnable(installed))
            return Utf8ToOs(installed);
    }
#ifdef QUORV_BUILD_HELPERS
    const std::string built = std::string(QUORV_BUILD_HELPERS) + "/" + name;
    if (runnable(built))
        return Utf8ToOs(built);
#endif
    return {};
}

OsString GetUserLibraryFolder()
{
    // A fresh account may not have the folder yet; the data folder below it
    // is made level by level.
    const std::string folder = GetUserDataHome();
    MakeFolderPath(folder);
    return Utf8ToOs(folder);
}

OsString GetSystemTempFolder()
{
    const char* folder = std::getenv("TMPDIR");
    std::string path = folder && *folder == '/' ? folder : "/tmp";
    if (path.back() != '/')
        path += '/';
    return Utf8ToOs(path);
}

OsString GetOSVersionString()
{
    std::string text = ReadOsRelease("/etc/os-release");
    if (text.empty())
        text = ReadOsRelease("/usr/lib/os-release");
    struct utsname system;
    if (uname(&system) == 0)
    {
        const std::string kernel = std::string(system.sysname) + " " + system.release + " " + system.machine;
        text = text.empty() ? kernel : text + "; " + kernel;
    }
    return Utf8ToOs(text.empty() ? std::string("Linux") : text);
}

namespace
{

// The family that fontconfig picks for the desktop's sans-serif text. A
// configuration of our own, released afterwards, leaves fontconfig's
// process-wide one to the drawing layer.
OsString FindDefaultFont()
{
    OsString family = L"Liberation Sans";
    const FcConfigPtr config(FcInitLoadConfigAndFonts());
    FcPatternPtr pattern(FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:size=12")));
    if (!config || !pattern || !FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern))
        return family;
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    FcPatternPtr match(FcFontMatch(config.get(), pattern.get(), &result));
    FcChar8* name = nullptr;
    if (match && FcPatternGetString(match.get(), FC_FAMILY, 0, &name) == FcResultMatch && name && *name)
        family = Utf8ToOs(reinterpret_cast<const char*>(name));
    return family;
}

} // namespace

OsString GetDefaultMapFontName()
{
    // Asked once: every settings object wants it, and fontconfig is slow to
    // start.
    static const OsString family = FindDefaultFont();
    return family;
}

bool SupportsDownloadThreads()
{
    return true;
}
