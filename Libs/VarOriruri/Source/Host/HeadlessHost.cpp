// The host without a user interface.
#include "Host/HeadlessHost.h"

#include "Foundation/LogContext.h"
#include "Maps/SiteMap.h"
#include "Platform/AppHost.h"

void CHeadlessHost::Install()
{
    // The object is both sink and queue, so work that other threads post runs on those threads,
    // inside the host function they called.
    AppSetHost(this, this);
    m_installed = true;
}

CHeadlessHost::~CHeadlessHost()
{
    // A host that was never installed must not remove the one in use. An installed one clears
    // whatever is set now and does not bring back an earlier host.
    if (m_installed)
        AppSetHost(nullptr, nullptr);
}

void CHeadlessHost::UpdateProgressIndicator(double percent)
{
    // Since posted work runs in place, several threads can record at the same time; the mutex
    // guards all the recorded members.
    std::lock_guard<std::mutex> hold(m_mutex);
    m_progress.push_back(percent);
}

void CHeadlessHost::UpdateScanProgressStatus(const OsString& text)
{
    std::lock_guard<std::mutex> hold(m_mutex);
    m_statusTexts.push_back(text);
}

void CHeadlessHost::UpdateCounts(const utfstring& scanned, const utfstring& found,
                                 const utfstring& secondsLeft)
{
    std::lock_guard<std::mutex> hold(m_mutex);
    m_counts.push_back({scanned, found, secondsLeft});
}

void CHeadlessHost::ReportMessage(const utfstring& message, unsigned type)
{
    // Nobody can answer a dialog here: note the message and go on.
    const bool isError = (type & 0xF0) == 0x10;
    // Only the style bits decide: type 0x14 masks to 0x10 and is an error, while 0x30 is logged as
    // ordinary crawl output.
    g_theLog.Log(isError ? kLogError : kLogCrawl, "CHeadlessHost::ReportMessage type=%u: %hs\n", type,
                 message.c_str());
    {
        // The lock covers just the record, not the logging or the writing to the stream.
        std::lock_guard<std::mutex> hold(m_mutex);
        m_messages.push_back({message, type});
    }
    if (m_echo)
    {
        std::fprintf(m_echo, "%s%s\n", isError ? "error: " : "", message.c_str());
        // Flushed so that the message appears at once even when the stream is buffered, as it is
        // for a file or a pipe.
        std::fflush(m_echo);
    }
}

void CHeadlessHost::StopBusy()
{
    std::lock_guard<std::mutex> hold(m_mutex);
    ++m_stopBusyCount;
}

void CHeadlessHost::SelectStyleControls() {}

void CHeadlessHost::HideScanProgressWindow()
{
    // Hiding the progress display is the first step of a scan's end, so counting it counts
    // finished scans; the documents are set by later calls.
    std::lock_guard<std::mutex> hold(m_mutex);
    ++m_scanEndCount;
}

void CHeadlessHost::SetNewTempDocument()
{
    const CSiteMap* map = CSiteMap::GetCurrentMap();
    std::lock_guard<std::mutex> hold(m_mutex);
    // Without a current map the working document becomes empty instead of keeping the previous
    // path.
    m_workingDocument = map ? map->GetDocumentPath() : OsString();
}

void CHeadlessHost::ChangeSavedDocument(const OsString& path)
{
    std::lock_guard<std::mutex> hold(m_mutex);
    m_savedDocument = path;
}

void CHeadlessHost::ShowReportWithLocation(const utfstring& address)
{
    std::lock_guard<std::mutex> hold(m_mutex);
    m_shownReports.push_back(address);
}

std::vector<double> CHeadlessHost::GetProgress() const
{
    // This and the other getters return copies made under the lock, so a caller can walk the
    // result while other threads go on recording.
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_progress;
}

std::vector<OsString> CHeadlessHost::GetStatusTexts() const
{
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_statusTexts;
}

std::vector<CHeadlessHost::Counts> CHeadlessHost::GetCounts() const
{
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_counts;
}

std::vector<CHeadlessHost::Message> CHeadlessHost::GetMessages() const
{
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_messages;
}

int CHeadlessHost::GetStopBusyCount() const
{
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_stopBusyCount;
}

int CHeadlessHost::GetScanEndCount() const
{
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_scanEndCount;
}

OsString CHeadlessHost::GetWorkingDocument() const
{
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_workingDocument;
}

OsString CHeadlessHost::GetSavedDocument() const
{
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_savedDocument;
}

std::vector<utfstring> CHeadlessHost::GetShownReports() const
{
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_shownReports;
}

void CHeadlessHost::Clear()
{
    // All records go under one lock, so no getter sees them half cleared. The installation and the
    // echo stream are kept.
    std::lock_guard<std::mutex> hold(m_mutex);
    m_scanEndCount = 0;
    m_workingDocument.clear();
    m_savedDocument.clear();
    m_shownReports.clear();
    m_progress.clear();
    m_statusTexts.clear();
    m_counts.clear();
    m_messages.clear();
    m_stopBusyCount = 0;
}
