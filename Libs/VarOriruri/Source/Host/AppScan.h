#pragma once
// Running a scan from the host: the interactive scan, one job at a time on
// the scan queue; the unattended rescan of a saved report; and showing a
// report or page in the main view from any thread. Pausing, resuming and
// cancelling a running scan are the state functions of Platform/AppHost.h.
#include "Platform/StringTypes.h"

#include <vector>

// Starts a scan and returns at once (main thread, from the idle state). The
// scan-type title picks the entire-site scan when it equals the sink's
// entire-site title, and the scan of the start's folder otherwise. No extra
// addresses and an empty list are the same.
void AppStartScan(const utfstring& startUrl, const utfstring& scanTypeTitle,
                  const std::vector<utfstring>* extraUrls);
// Ends a scan or a single-page recheck (any thread): the state becomes idle
// unless the program is terminating or the scan is paused, and the main
// view is asked to show the new temporary document.
void AppScanEnded();
// Blocks until every scan started so far has ended (the headless program,
// tests).
void AppWaitForScans();
// Waits for a running scan and ends the scan queue's threads; the engine's
// shut-down does this first, since the libraries it closes keep state for
// each thread that used them.
void AppEndScanQueue();

// Rescans the saved report at the location with its stored scope and scan
// type and saves the result to the same location (main thread; blocks for
// the whole rescan). The state is mapping during the rescan and terminating
// afterwards, whatever happened. Returns true when the report was rescanned
// and saved; otherwise the failure was logged and, when asked for, its text
// is in *problem.
bool AppAutomap(const wchar_t* location, utfstring* problem = nullptr);

// Shows the report or page at the address in the main view (any thread;
// returns at once).
void AppNavigate(const char* address);

// One interactive scan: its inputs and the job that runs it.
class AppScan
{
public:
    AppScan(utfstring startUrl, utfstring scanTypeTitle, std::vector<utfstring> extraUrls);

    // The scan job, on the scan queue: holds the computer awake, runs the
    // crawl to its end, logs any failure that escapes it and always ends
    // with AppScanEnded.
    void RunThread();

private:
    utfstring m_startUrl;
    utfstring m_scanTypeTitle;
    std::vector<utfstring> m_extraUrls;
};
