// The program's entry point until the desktop shell exists. Without a
// window it runs one of two jobs and exits:
//
//     quorv -scan ADDRESS -report FILE   scans the site at the address,
//                                        printing progress and a summary,
//                                        and saves the report with its map
//                                        folder beside it; Ctrl-C stops the
//                                        scan and saves what it found
//     quorv -automap FILE                rescans the saved report and saves
//                                        it in place (scheduled scans)
//
// The exit status is 0 when the report was saved. Messages the engine would
// show are logged and printed to standard error.
#include "ConsoleHost.h"
#include "InterruptWatch.h"

#include "Foundation/Error.h"
#include "Foundation/Text/TextConversion.h"
#include "Host/AppScan.h"
#include "Host/ScanSummary.h"
#include "Maps/SiteMap.h"
#include "Platform/AppHost.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{

constexpr int kExitSaved = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int Usage()
{
    std::fprintf(stderr,
                 "There is no desktop window yet. Without one, Quorv runs:\n"
                 "  quorv -scan ADDRESS -report FILE.site   scan a site and save its report\n"
                 "  quorv -automap FILE.site                rescan a saved report and save it in place\n");
    return kExitUsage;
}

OsString AbsolutePath(const char* path)
{
    std::error_code ignored;
    return Utf8ToOs(std::filesystem::absolute(path, ignored).string());
}

// Starts the engine; false (with the error shown) when it cannot start.
bool StartEngine()
{
    try
    {
        AppInit();
        return true;
    }
    catch (CError* error)
    {
        CError::Report(error, kMessageBoxError);
        CError::Release(error);
        return false;
    }
}

void StopEngine()
{
    try
    {
        AppTerm();
    }
    catch (CError* error)
    {
        CError::Report(error, kMessageBoxError);
        CError::Release(error);
    }
}

int Automap(const char* report)
{
    if (!StartEngine())
        return kExitFailed;
    const OsString path = AbsolutePath(report);
    utfstring problem;
    const bool saved = AppAutomap(path.c_str(), &problem);
    StopEngine();
    if (!saved)
    {
        std::fprintf(stderr, "quorv: %s was not rescanned: %s\n", OsToUtf8(path).c_str(), problem.c_str());
        return kExitFailed;
    }
    std::printf("Rescanned and saved %s\n", OsToUtf8(path).c_str());
    return kExitSaved;
}

int Scan(const char* address, const char* report)
{
    const CInterruptWatch interrupts([] { AppCancelScan(); });
    if (!StartEngine())
        return kExitFailed;
    const OsString path = AbsolutePath(report);
    std::printf("Scanning %s\n", address);
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    AppStartScan(address, CHostSink::kEntireSiteTitle, nullptr);
    AppWaitForScans();
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();

    int result = kExitSaved;
    CSiteMap* map = CSiteMap::GetCurrentMap();
    if (!map)
    {
        std::fprintf(stderr, "quorv: the scan of %s made no report\n", address);
        result = kExitFailed;
    }
    else
    {
        if (interrupts.WasInterrupted())
            std::printf("\nThe scan was stopped: the report holds what was found until then.\n");
        std::printf("\n%s", FormatScanSummary(SummarizeScan(), milliseconds).c_str());
        try
        {
            SaveMapOnThread(map, path);
            std::printf("Report:         %s\nMap folder:     %s/ (open map.htm in a browser)\n",
                        OsToUtf8(path).c_str(), OsToUtf8(GetMapFolder(path, true)).c_str());
        }
        catch (CError* error)
        {
            CError::Report(error, kMessageBoxError);
            CError::Release(error);
            result = kExitFailed;
        }
    }
    std::fflush(stdout);
    StopEngine();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    CConsoleHost host(stdout, stderr);
    host.Install();
    if (argc == 3 && std::strcmp(argv[1], "-automap") == 0)
        return Automap(argv[2]);
    if (argc == 5 && std::strcmp(argv[1], "-scan") == 0 && std::strcmp(argv[3], "-report") == 0)
        return Scan(argv[2], argv[4]);
    return Usage();
}
