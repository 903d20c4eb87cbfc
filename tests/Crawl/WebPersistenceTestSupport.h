#pragma once
// A crawl of the small fixture site served on 127.0.0.1 through the crawl
// driver and the headless host, with the working thumbnails folder in the
// test's private home; and saving and opening the whole web the way a
// document does.
#include "Engine/Crawler.h"
#include "Crawl/Web.h"
#include "Foundation/Archive/ArchiveFile.h"
#include "Foundation/Archive/ArchiveHeader.h"
#include "Foundation/LogTestSupport.h"
#include "Foundation/Archive/ObjIStream.h"
#include "Platform/AppHost.h"
#include "Host/HeadlessHost.h"
#include "Maps/SiteMap.h"
#include "Settings/Prefs.h"
#include "WebAccess/HttpTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class LoopbackCrawl : public LogFixture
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
        m_savedDelay = g_thePrefs.m_pageDelay.m_value;
        m_savedJavaScript = g_thePrefs.m_useJavaScript.m_value;
        m_savedBlocked = g_thePrefs.m_blockedURLs.m_value;
        m_savedThumbnails = g_thePrefs.m_tmpResourceDir;
        m_savedMaxPages = g_thePrefs.m_maxPageCount.m_value;
        g_thePrefs.m_pageDelay.m_value = 0;
        g_thePrefs.m_useJavaScript.m_value = 0;
        g_thePrefs.m_blockedURLs.m_value.clear();
        m_thumbnails = m_home.Root() / "tmp" / "thumbnails";
        std::filesystem::create_directories(m_thumbnails);
        g_thePrefs.m_tmpResourceDir = m_thumbnails.wstring() + L"/";

        m_server.Get().set_mount_point("/", std::string(QUORV_TEST_SOURCE_DIR) + "/Crawl/data/site");
        if (std::filesystem::is_directory(kRealManual))
            m_server.Get().set_mount_point("/pg", kRealManual);
        m_server.Start();
    }

    void TearDown() override
    {
        m_server.Stop();
        // The crawl ended with its site map, the current map.
        CSiteMap::SetCurrentMap(nullptr);
        g_theWeb.Clear();
        g_thePrefs.m_pageDelay.m_value = m_savedDelay;
        g_thePrefs.m_useJavaScript.m_value = m_savedJavaScript;
        g_thePrefs.m_blockedURLs.m_value = m_savedBlocked;
        g_thePrefs.m_tmpResourceDir = m_savedThumbnails;
        g_thePrefs.m_maxPageCount.m_value = m_savedMaxPages;
        AppResetProgress();
        CrawlerHostState.store(kHostUninitialised);
        LogFixture::TearDown();
    }

    void Crawl(const std::string& path, int32_t command = CrawlCommand::EntireSite)
    {
        AppSetStateMapping();
        CCrawler(m_server.Url(path)).Crawl(command, false);
    }

    // Debian's PostgreSQL manual (package postgresql-doc-15), served as /pg.
    static constexpr const char* kRealManual = "/usr/share/doc/postgresql-doc-15/html";

    CHeadlessHost m_host;
    ClientSettings m_settings;
    TestHttpServer m_server;
    std::filesystem::path m_thumbnails;

private:
    int64_t m_savedDelay = 0;
    int64_t m_savedJavaScript = 0;
    int64_t m_savedMaxPages = 0;
    std::vector<utfstring> m_savedBlocked;
    OsString m_savedThumbnails;
};

// Saves the global web as a document's root.
inline void SaveWeb(const std::filesystem::path& path)
{
    SaveArchive(path.wstring(), kSiteDocumentCodes, &g_theWeb);
}

// Opens a document into the global web, which owns all that is read.
inline void OpenWeb(const std::filesystem::path& path)
{
    CObjIStream in;
    in.SetExpectedCodes(kSiteDocumentCodes);
    in.Open(path.wstring());
    in.ReadObject(&g_theWeb);
    in.Close();
}
