#pragma once
// A loopback crawl of the fixture site that ends with a current map, with
// the settings' map style put back afterwards.
#include "../../Crawl/WebPersistenceTestSupport.h"
#include "Maps/MapStyle.h"
#include "Settings/PrefsMapStyle.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class SiteMapEditing : public LoopbackCrawl
{
protected:
    void SetUp() override
    {
        LoopbackCrawl::SetUp();
        if (g_thePrefs.m_mapStyle)
            m_savedStyle = CloneMapStyle(*g_thePrefs.m_mapStyle);
        m_savedStyleNumber = g_thePrefs.m_style.m_value;
        m_savedExtension = g_thePrefs.m_documentExtension;
        g_thePrefs.m_documentExtension = L".site";
        g_thePrefs.SetMapStyle(*CMapStyle::NewStyle(3, nullptr));
    }

    void TearDown() override
    {
        g_thePrefs.m_mapStyle = std::move(m_savedStyle);
        g_thePrefs.m_style.m_value = m_savedStyleNumber;
        g_thePrefs.m_documentExtension = m_savedExtension;
        LoopbackCrawl::TearDown();
    }

    // Crawls the fixture site; the crawl leaves its map current.
    void CrawlSite()
    {
        Crawl("/index.html");
        ASSERT_NE(CSiteMap::GetCurrentMap(), nullptr);
    }

    // The current map's rendered page.
    static std::string CurrentMapPage()
    {
        const std::filesystem::path path(CSiteMap::GetCurrentMap()->GetHtmlPath());
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

private:
    CPrefsMapStyle m_savedStyle;
    int64_t m_savedStyleNumber = 0;
    OsString m_savedExtension;
};
