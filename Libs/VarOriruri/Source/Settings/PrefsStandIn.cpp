// STAND-IN for the settings object; see PrefsStandIn.h.
#include "Settings/PrefsStandIn.h"

#include "Foundation/LogContext.h"
#include "Foundation/TextConversion.h"
#include "Host/AppHost.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

// Counts settings shut-down calls, writes a dump header to the log, builds the data folder path
// and fills the stop words global. Callers of LoadStopWords must run it before they read
// g_stopWords, which starts out empty.
CPrefs g_thePrefs;
utfstring g_stopWords;

void CPrefs::Term()
{
    ++g_thePrefs.m_termCalls;
}

void CPrefs::Dump(CDebugContext* /*context*/) const
{
    g_theLog.Log(kLogThread, "#########Dumping CPrefs##########\n");
    g_theLog.Log(kLogThread, "%hs\n", "");
}

namespace
{

void MakeFolder(const std::string& path)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return;
}

} // namespace

OsString GetAppDataFolder()
{
    std::string base;
    // A relative XDG_DATA_HOME is passed over like an unset one, and HOME is tried next.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        base = data;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.local/share";
    else
        base = "/tmp";
    // Create every missing level below the base, then ours.
    for (size_t slash = base.find('/', 1); slash != std::string::npos; slash = base.find('/', slash + 1))
        MakeFolder(base.substr(0, slash));
    // The loop makes only levels that a slash follows: for "/home/a/.local/share" it stops after
    // "/home/a/.local", so the base needs its own call.
    MakeFolder(base);
    std::string folder = base + "/Quorvane Software";
    MakeFolder(folder);
    folder += "/Quorvane";
    MakeFolder(folder);
    return Utf8ToOs(folder + "/");
}

void LoadStopWords()
{
    wchar_t buffer[256];
    AppLoadString(kTextStopWords, buffer, 256);
    g_stopWords = OsToUtf8(buffer);
}
