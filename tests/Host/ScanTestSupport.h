/*
 * Drives real scans of the fixture site from a test and keeps what the scan asked for. SetUp saves
 * the settings, installs the host and starts the server; Scan then starts a scan and blocks until
 * it ends. Meanwhile the server's handler notes each requested path and runs the hook a test
 * registered for it, so hooks must be set before the scan that needs them. TearDown waits for
 * running scans before it stops the server and restores the globals they use.
 */
#pragma once
// Scans through the host of the fixture site served on 127.0.0.1: a
// headless host whose answers a test can make fail, the server's requests,
// and the settings and globals a scan changes put back afterwards.
#include "Crawl/FixtureSitePaths.h"
#include "Crawl/Web.h"
#include "Foundation/LogTestSupport.h"
#include "Foundation/Threads/WakeSignal.h"
#include "Host/AppScan.h"
#include "Host/HeadlessHost.h"
#include "Maps/SiteMap.h"
#include "Platform/AppHost.h"
#include "Settings/Prefs.h"
#include "WebAccess/HttpTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// A headless host whose entire-site title and report display run a hook
// first (a test throws from them).
class CScanTestHost : public CHeadlessHost
{
public:
    utfstring GetEntireSiteTitle() const override
    {
        if (m_titleHook)
            m_titleHook();
        return kEntireSiteTitle;
    }
    void ShowReportWithLocation(const utfstring& address) override
    {
        // An exception from the hook leaves here, so the base class never shows the report.
        if (m_showHook)
            m_showHook();
        CHeadlessHost::ShowReportWithLocation(address);
    }

    std::function<void()> m_titleHook;
    std::function<void()> m_showHook;
};

class ScanFixture : public LogFixture
{
protected:
    void SetUp() override
    {
        LogFixture::SetUp();
        g_theWeb.Clear();
        CrawlerHostState.store(kHostIdle);
        AppResetProgress();
        m_host.Install();
        m_settings.SetTempFolder(m_home.Root() / "tmp");
        // Saved before the assignments below overwrite two of them. TearDown restores by index, so
        // the order here must match: 0 is the page delay, 4 the mapping time.
        m_savedNumbers = {g_thePrefs.m_pageDelay.m_value, g_thePrefs.m_useJavaScript.m_value,
                          g_thePrefs.m_sitesMapped.m_value, g_thePrefs.m_pagesMapped.m_value,
                          g_thePrefs.m_mappingTime.m_value};
        m_savedRecent = g_thePrefs.m_recentScans.m_value;
        m_savedThreads = g_thePrefs.m_downloadThreadCount;
        m_savedExtension = g_thePrefs.m_documentExtension;
        // As the host's start-up sets it.
        g_thePrefs.m_documentExtension = L".site";
        g_thePrefs.m_pageDelay.m_value = 0;
        g_thePrefs.m_useJavaScript.m_value = 0;

        httplib::Server& server = m_server.Get();
        server.set_mount_point("/", std::string(QUORV_TEST_SOURCE_DIR) + "/Crawl/data/site");
        server.set_pre_routing_handler(
            [this](const httplib::Request& request, httplib::Response&)
            {
                // The hook is copied under the lock but called after its release, so it may block,
                // or call OnRequest or TakeRequests, without a deadlock on m_mutex.
                std::function<void()> hook;
                {
                    std::lock_guard<std::mutex> hold(m_mutex);
                    // Noted before the hook runs, so a request whose hook throws is still listed.
                    m_requests.push_back(request.path);
                    const auto found = m_hooks.find(request.path);
                    if (found != m_hooks.end())
                        hook = found->second;
                }
                if (hook)
                    hook();
                // Unhandled passes the request on to the mounted folder, which answers it.
                return httplib::Server::HandlerResponse::Unhandled;
            });
        m_server.Start();
    }

    void TearDown() override
    {
        AppWaitForScans();
        // The handler uses m_mutex, m_requests and m_hooks, which are declared after m_server and
        // so destroyed before it; the server has to stop here.
        m_server.Stop();
        CSiteMap::SetCurrentMap(nullptr);
        g_theWeb.Clear();
        g_thePrefs.m_pageDelay.m_value = m_savedNumbers[0];
        g_thePrefs.m_useJavaScript.m_value = m_savedNumbers[1];
        g_thePrefs.m_sitesMapped.m_value = m_savedNumbers[2];
        g_thePrefs.m_pagesMapped.m_value = m_savedNumbers[3];
        g_thePrefs.m_mappingTime.m_value = m_savedNumbers[4];
        g_thePrefs.m_recentScans.m_value = m_savedRecent;
        g_thePrefs.m_downloadThreadCount = m_savedThreads;
        g_thePrefs.m_documentExtension = m_savedExtension;
        AppResetProgress();
        CrawlerHostState.store(kHostUninitialised);
        LogFixture::TearDown();
    }

    // The paths requested, sorted; emptied for the next scan.
    std::vector<std::string> TakeRequests()
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        std::vector<std::string> paths = std::move(m_requests);
        // A moved-from vector has no specified content, hence the explicit clear.
        m_requests.clear();
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    // The path must equal the request's path exactly, leading slash included. A second hook for
    // the same path replaces the first.
    void OnRequest(const std::string& path, std::function<void()> hook)
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_hooks[path] = std::move(hook);
    }

    // Whether the log holds the error entry.
    bool LoggedError(const std::string& text) const
    {
        const std::vector<std::string> entries = Entries();
        return std::find(entries.begin(), entries.end(), kLogErrorBanner + text) != entries.end();
    }

    // Returns once the host state is the one given.
    static void WaitForState(int32_t state)
    {
        for (;;)
        {
            // The count is read before the state, so a change signalled between the check and the
            // wait is not slept through. The 100 ms limit makes the loop look again even without a
            // signal.
            const uint64_t seen = CrawlWakeSignal().GetCount();
            if (CrawlerHostState.load() == state)
                return;
            CrawlWakeSignal().WaitPast(seen, std::chrono::milliseconds(100));
        }
    }

    // Runs one scan through the host to its end.
    void Scan(const std::string& path, const utfstring& title = CHostSink::kEntireSiteTitle,
              const std::vector<utfstring>* extras = nullptr)
    {
        // The wait also keeps the caller's title and extras alive until the scan is over.
        AppStartScan(m_server.Url(path), title, extras);
        AppWaitForScans();
    }

    CScanTestHost m_host;
    ClientSettings m_settings;
    TestHttpServer m_server;

private:
    std::vector<int64_t> m_savedNumbers;
    decltype(g_thePrefs.m_recentScans.m_value) m_savedRecent;
    int32_t m_savedThreads = 0;
    OsString m_savedExtension;
    // Guards m_requests and m_hooks, which the server's threads and the test's thread share.
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::map<std::string, std::function<void()>> m_hooks;
};
