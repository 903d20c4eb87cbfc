#pragma once
// The host functions: the one way the engine reaches the application. The
// engine reads the shared host state through them, reports progress, status
// texts, counts and messages, and asks for the application's identity. What
// must be shown goes to the host's sink on the host's main thread (see
// Host/HostSink.h); before a sink is installed such calls have no effect.
#include "Platform/StringTypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class CBrowserControl;

// Values of the host state word.
enum HostState : int32_t
{
    kHostUninitialised = 0,
    kHostIdle = 1,
    kHostMapping = 2,
    kHostCancelRequested = 3,
    kHostTerminating = 4,
    kHostBusy = 5,
    kHostPaused = 6,
};

// Whether the state asks every scan, parse and transfer to end.
inline bool IsHostStopping(int32_t state)
{
    return state == kHostCancelRequested || state == kHostTerminating;
}

// Message-box types (the values of the Win32 flags).
inline constexpr unsigned kMessageBoxError = 0x10;
inline constexpr unsigned kMessageBoxWarning = 0x30;
inline constexpr unsigned kMessageBoxInformation = 0x40;
inline constexpr unsigned kMessageBoxInformationToFront = 0x10040;

// Ids of the host's texts (AppLoadString).
inline constexpr uint32_t kTextLinksFoundChecked = 50003;
inline constexpr uint32_t kTextAnalyzing = 50004;
inline constexpr uint32_t kTextDownloading = 50005;
inline constexpr uint32_t kTextServerLoadDelay = 50006;
inline constexpr uint32_t kTextLookingForRobots = 50007;
inline constexpr uint32_t kTextStopWords = 50008;
inline constexpr uint32_t kTextAnalyzingLink = 50010;
inline constexpr uint32_t kTextGeneratingResults = 50013;
inline constexpr uint32_t kTextUnableToOpen = 50058;
inline constexpr uint32_t kTextUnableToSave = 50059;
inline constexpr uint32_t kTextSavingResults = 50063;
inline constexpr uint32_t kTextInvalidXsl = 50069;

// The host state word: the one shared control of all engine work. Engine
// loops run while it is 2, wait while it is 6 and stop on 3 or 4. Only the
// host functions write it; every write is one atomic exchange.
extern std::atomic<int32_t> CrawlerHostState;

// State.
int32_t AppGetState();
void AppSetBusy();             // 1 or 2 becomes 5
void AppStopBusy();            // closes the busy displays; any state but 4 becomes 1
void AppCancelScan();          // 2 or 6 becomes 3
void AppPauseScan();           // becomes 6
void AppResumeScan();          // becomes 2
void AppSetStateMapping();     // becomes 2
void AppSetStateTerminating(); // becomes 4
void AppSetStateIdle();        // becomes 1

// Progress: one percentage that never goes down between resets, refined by
// nested sub-ranges of what is left.
void AppResetProgress();
void AppSetProgressRange(int64_t low, int64_t high);
void AppProgress(int64_t percent);
void AppSetProgress(void* context, int64_t percent);
void AppUpdateProgress(int64_t percent);
int AppGetProgressMode();
// The progress value and the current sub-range (for the interface and tests).
int64_t AppGetProgress();
void AppGetProgressRange(int64_t* low, int64_t* high);

// Status texts, counts and messages.
size_t AppLoadString(uint32_t id, wchar_t* buffer, size_t length);
void AppStatus(uint32_t id, ...);
void AppStatusNow(uint32_t id, ...);
void AppShowStatusText(const wchar_t* text);
void AppShowCounts(int64_t scanned, int64_t found, int64_t seconds);
int AppMessageBox(const wchar_t* text, unsigned type);

// Identity and capabilities.
utfstring AppGetName();
utfstring AppGetVersion();
utfstring AppGetBundleVersion();
uint32_t AppGetBuild();
utfstring AppGetProductId();
bool AppCanLoadPrefs();
bool AppCanSavePrefs();
bool AppCanWriteIssues();
CBrowserControl* AppGetBrowserControl();

// Start, stop, sleeping and hooks.
void AppInit();
void AppTerm();
void AppSleep(int32_t milliseconds);
void AppYield();
int InFlightCheck(int unused);
void AppOnCrawlStart();
void AppOnResultsReady();
void AppOnCrawlProblems();
