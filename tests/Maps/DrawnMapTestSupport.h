#pragma once
// A hand-made crawl for the drawn map styles: pages linked from the home
// page by path, the page tree built from those links, and the node
// rectangles of a laid-out map taken back to the layout's own coordinates
// (before the move of the extent's corner to the origin).
#include "../Crawl/CrawlTestSupport.h"
#include "Crawl/PageTree.h"
#include "Maps/SiteMap.h"
#include "Platform/AppHost.h"
#include "Settings/Prefs.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

inline bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::ostream& operator<<(std::ostream& out, const RECT& r)
{
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

class DrawnMapFixture : public CrawlFixture
{
protected:
    void SetUp() override
    {
        CrawlFixture::SetUp();
        m_savedThumbWidth = g_thePrefs.m_thumbWidth.m_value;
        m_savedThumbHeight = g_thePrefs.m_thumbHeight.m_value;
        g_thePrefs.m_thumbWidth.m_value = 60;
        g_thePrefs.m_thumbHeight.m_value = 44;
        m_home = MakeSite(kSite);
        m_home->SetTitle("Home");
        m_pages[""] = m_home;
    }

    void TearDown() override
    {
        CSiteMap::SetCurrentMap(nullptr);
        // Drawing and saving report progress.
        AppResetProgress();
        g_thePrefs.m_thumbWidth.m_value = m_savedThumbWidth;
        g_thePrefs.m_thumbHeight.m_value = m_savedThumbHeight;
        CrawlFixture::TearDown();
    }

    // A page at the path linked from the page at the parent path.
    CPage* Page(const std::string& path, const std::string& parent = "")
    {
        CPage* from = m_pages.at(parent);
        auto* link = new CLink(from, (std::string(kSite) + path).c_str(), CLink::typeLink);
        from->m_linksOut.push_back(std::unique_ptr<CLink>(link));
        CPage* page = from->m_site->AddPage(*link);
        page->SetTitle(path.c_str());
        m_pages[path] = page;
        return page;
    }

    // Children named parent + "c0", "c1", ... with the given counts of
    // children each.
    void Children(const std::string& parent, int count)
    {
        for (int i = 0; i < count; ++i)
            Page(parent + "c" + std::to_string(i), parent);
    }

    void BuildTree()
    {
        CTreeWebStruct tree;
        BuildPageTree(tree, false);
    }

    // A map of the style rooted at the page, laid out and drawn.
    template <class Map, class Style> std::unique_ptr<Map> MakeMap(std::unique_ptr<Style> style, CPage* root)
    {
        auto map = std::make_unique<Map>(std::move(style));
        map->SetRootPage(root);
        map->Create();
        return map;
    }

    // A rectangle of the drawn map in the layout's coordinates.
    static RECT Unshifted(const RECT& rect, const RECT& extent)
    {
        return RECT{rect.left + extent.left, rect.top + extent.top, rect.right + extent.left,
                    rect.bottom + extent.top};
    }

    static constexpr const char* kSite = "http://example.test/";
    CPage* m_home = nullptr;
    std::map<std::string, CPage*> m_pages;

private:
    int64_t m_savedThumbWidth = 0;
    int64_t m_savedThumbHeight = 0;
};
