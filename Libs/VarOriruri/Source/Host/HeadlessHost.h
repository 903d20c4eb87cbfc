#pragma once
// The host for runs without a user interface (tests, command-line and
// unattended runs): it runs the main queue's work in place and records
// everything it is told. A message box is logged, optionally echoed to a
// stream, and returns at once: nobody is there to dismiss it.
#include "Host/HostSink.h"

#include <cstdio>
#include <mutex>
#include <vector>

class CHeadlessHost : public CHostSink, public CHostMainQueue
{
public:
    struct Message
    {
        utfstring text;
        unsigned type;
    };
    struct Counts
    {
        utfstring scanned;
        utfstring found;
        utfstring secondsLeft;
    };

    // Messages are also written to the echo stream when one is given.
    explicit CHeadlessHost(FILE* echo = nullptr) : m_echo(echo) {}

    // Installs this host (AppSetHost) for the life of the object.
    void Install();
    ~CHeadlessHost() override;

    // CHostSink
    void UpdateProgressIndicator(double percent) override;
    void UpdateScanProgressStatus(const OsString& text) override;
    void UpdateCounts(const utfstring& scanned, const utfstring& found,
                      const utfstring& secondsLeft) override;
    void ReportMessage(const utfstring& message, unsigned type) override;
    void StopBusy() override;
    void SelectStyleControls() override;
    void HideScanProgressWindow() override;
    // Notes the current map's document as the working document.
    void SetNewTempDocument() override;
    void ChangeSavedDocument(const OsString& path) override;
    void ShowReportWithLocation(const utfstring& address) override;

    // CHostMainQueue: every thread counts as the main thread.
    bool IsMainThread() const override { return true; }
    void Post(std::function<void()> work) override { work(); }
    void PerformAndWait(std::function<void()> work) override { work(); }

    // What was recorded, in order.
    std::vector<double> GetProgress() const;
    std::vector<OsString> GetStatusTexts() const;
    std::vector<Counts> GetCounts() const;
    std::vector<Message> GetMessages() const;
    int GetStopBusyCount() const;
    // How many scans ended (the progress display was hidden at the end).
    int GetScanEndCount() const;
    // The working document the last scan end showed (empty before one).
    OsString GetWorkingDocument() const;
    OsString GetSavedDocument() const;
    std::vector<utfstring> GetShownReports() const;
    void Clear();

private:
    FILE* m_echo;
    bool m_installed = false;
    mutable std::mutex m_mutex;
    std::vector<double> m_progress;
    std::vector<OsString> m_statusTexts;
    std::vector<Counts> m_counts;
    std::vector<Message> m_messages;
    int m_stopBusyCount = 0;
    int m_scanEndCount = 0;
    OsString m_workingDocument;
    OsString m_savedDocument;
    std::vector<utfstring> m_shownReports;
};
