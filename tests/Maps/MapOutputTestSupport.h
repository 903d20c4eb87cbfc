#pragma once
// A small crawl for the maps that write pages and XML: a home page with
// children, a grandchild of id 501, an off-site page, notes, meta data and
// a modified time; plus golden-file comparison.
#include "../Crawl/CrawlTestSupport.h"
#include "Crawl/PageTree.h"
#include "Foundation/TimeTicks.h"
#include "Platform/AppHost.h"
#include "Support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline std::string ReadTextFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The golden file's text with "@VERSION@" standing for the application's
// version. With QUORV_UPDATE_GOLDEN set the golden file is written instead.
inline void ExpectGolden(const std::string& name, std::string actual)
{
    const std::filesystem::path golden =
        std::filesystem::path(QUORV_TEST_SOURCE_DIR) / "data" / "maps" / name;
    const std::string version = AppGetVersion();
    if (std::getenv("QUORV_UPDATE_GOLDEN"))
    {
        std::string stored = actual;
        for (size_t at = stored.find(version); !version.empty() && at != std::string::npos;
             at = stored.find(version, at))
            stored.replace(at, version.size(), "@VERSION@");
        std::filesystem::create_directories(golden.parent_path());
        std::ofstream(golden, std::ios::binary) << stored;
        return;
    }
    std::string expected = ReadTextFile(golden);
    ASSERT_FALSE(expected.empty()) << golden;
    for (size_t at = expected.find("@VERSION@"); at != std::string::npos; at = expected.find("@VERSION@", at))
        expected.replace(at, 9, version);
    EXPECT_EQ(actual, expected) << name;
}

class MapOutputFixture : public CrawlFixture
{
protected:
    void SetUp() override
    {
        CrawlFixture::SetUp();
        m_savedExtension = g_thePrefs.m_documentExtension;
        g_thePrefs.m_documentExtension = L".site";
        m_savedStamp = g_theWeb.m_startStamp;
        g_theWeb.m_startStamp = UnixTimeToTicks(1700000000);
        m_home = MakeSite("http://example.test/");
        m_home->SetTitle("Home <&> \"Page\"");
        m_a = AddPage(m_home, "http://example.test/a.html");
        m_a->SetTitle("Caf\xc3\xa9 menu");
        m_b = AddPage(m_home, "http://example.test/b.html");
        m_b->SetTitle("Bee's page");
        m_b->m_notes = "Note <1>";
        m_b->SetMeta("keywords", "bees & honey");
        m_b->SetMeta("author", "Ann");
        m_b->m_headers.m_lastModified = UnixTimeToTicks(1690000000);
        m_b->m_headers.m_mimeType = "text/html";
        CLink::SetPooled(m_b->m_expectedMimeType, "*/*");
        m_c = AddPage(m_b, "http://example.test/deep/c.html");
        m_c->SetTitle("Deep");
        m_d = AddPage(m_c, "http://example.test/deep/d.html");
        m_d->SetTitle("Deeper");
        m_off = AddPage(m_home, "http://example.test/away.html");
        m_off->SetTitle("Away");
        m_off->m_link->m_dest = CLink::destOffSite;
        for (CPage* page : {m_home, m_a, m_b, m_c, m_d, m_off})
        {
            page->m_headers.SetStatus(200);
            page->SetFlags(PageFlag::Visible, true);
            page->SetFlags(PageFlag::ThumbnailInWorkFolder, false);
            // A crawl with a web view took each page's thumbnail.
            page->SetFlags(PageFlag::ThumbnailTaken, true);
        }
        m_c->m_id = 501;
        m_d->m_id = 502;
        CTreeWebStruct tree;
        BuildPageTree(tree, false);
    }

    void TearDown() override
    {
        g_theWeb.m_startStamp = m_savedStamp;
        g_thePrefs.m_documentExtension = m_savedExtension;
        CrawlFixture::TearDown();
    }

    CPage* m_home = nullptr;
    CPage* m_a = nullptr;
    CPage* m_b = nullptr;
    CPage* m_c = nullptr;
    CPage* m_d = nullptr;
    CPage* m_off = nullptr;
    TimeTicks m_savedStamp = 0;
    OsString m_savedExtension;
    // Maps are saved as "NAME.site" with their map folders in here.
    TestHome m_folder;
};
