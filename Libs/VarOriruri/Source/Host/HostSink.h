#pragma once
// What the host shows, and how it reaches the thread that shows it. The
// desktop program implements both interfaces over its windows and its main
// loop; unattended runs and tests use CHeadlessHost. The host functions
// call the sink only on the main thread, through the main queue.
#include "Platform/StringTypes.h"

#include <functional>

class CHostSink
{
public:
    virtual ~CHostSink() = default;

    // The progress bar shows a percentage.
    virtual void UpdateProgressIndicator(double percent) = 0;
    // The status line shows a text; an empty text clears it.
    virtual void UpdateScanProgressStatus(const OsString& text) = 0;
    // The page counts and the time left, each already formatted.
    virtual void UpdateCounts(const utfstring& scanned, const utfstring& found,
                              const utfstring& secondsLeft) = 0;
    // Shows a message and returns once it has been dismissed (or at once
    // when nobody is there to dismiss it). The type's bits 0xF0 pick the
    // style: 0x30 warning, 0x40 information, anything else the default.
    virtual void ReportMessage(const utfstring& message, unsigned type) = 0;
    // Closes the windows that belong to no running work (progress displays).
    virtual void StopBusy() = 0;
    // Brings the map style and title format controls up to date.
    virtual void SelectStyleControls() = 0;

    // The end of a scan, in this order: the scan progress display closes,
    // the current map's temporary document becomes the working document and
    // is shown, no saved document goes with it yet, and the page scripts of
    // the main view are installed again.
    virtual void HideScanProgressWindow() {}
    virtual void SetNewTempDocument() {}
    virtual void ChangeSavedDocument(const OsString& /*path: empty for none*/) {}
    virtual void SetWebViewScripts() {}
    // Shows the report or page at the address in the main view.
    virtual void ShowReportWithLocation(const utfstring& /*address*/) {}
    // The title of the entire-site scan type; asked from the scan thread, so
    // the answer must be safe to read from any thread.
    virtual utfstring GetEntireSiteTitle() const { return kEntireSiteTitle; }

    static constexpr const char* kEntireSiteTitle = "Entire Site";
};

class CHostMainQueue
{
public:
    virtual ~CHostMainQueue() = default;

    virtual bool IsMainThread() const = 0;
    // Runs the work on the main thread later; returns at once.
    virtual void Post(std::function<void()> work) = 0;
    // Runs the work on the main thread and returns when it is done (at once,
    // in place, when called on the main thread).
    virtual void PerformAndWait(std::function<void()> work) = 0;
};

// Installs the host's sink and main queue (none: what would be shown is
// dropped). Both must outlive their installation.
void AppSetHost(CHostSink* sink, CHostMainQueue* queue);
