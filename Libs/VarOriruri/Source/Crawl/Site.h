#pragma once
// The pages of one host of a crawl, with the site's home page, its alias
// state and its title index.
//
// INCOMPLETE, until the crawl driver is built: this holds only what links,
// link resolution, pages and page titles ask of a site. Its IsOnSite is a
// plain host comparison with the home link, it holds no robots rules and its
// AddPage knows no limits or filters; the crawl driver completes the class
// (sub-domains, folders, robots.txt, pickers, the stored form). Callers keep
// these names.
#include "Foundation/StringTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

class CLink;
class CPage;

class CSite
{
public:
    // A site for the host of the link; its home link is a copy of the link.
    explicit CSite(const CLink& link);
    ~CSite();

    CSite(const CSite&) = delete;
    CSite& operator=(const CSite&) = delete;

    // Whether the link's address belongs to this site.
    bool IsOnSite(const CLink& link) const;
    // Whether the site's robots rules or its blocked flag exclude the link.
    bool IsBlockedByRobots(const CLink& link) const;

    // The page for the link: a new page numbered by the start site's
    // counter, or the one the web's index already knows.
    CPage* AddPage(CLink& link);
    const std::vector<CPage*>& GetPages() const { return m_pages; }
    int64_t GetPageCount() const { return static_cast<int64_t>(m_pages.size()); }

    CLink* GetHomeLink() const { return m_homeLink; }
    // The root link when there is one, else the home link.
    CLink* GetRootLink() const { return m_rootLink ? m_rootLink : m_homeLink; }
    CPage* GetHomePage() const { return m_homePage; }
    // Takes ownership of a root link (documents only).
    void SetRootLink(CLink* link);

    // The title index (under the web lock).
    struct TitleGroup
    {
        CPage* first = nullptr;
        std::set<CPage*> others;
    };
    void IndexTitle(CPage* page);
    void UnindexTitle(CPage* page);
    const TitleGroup* FindTitleGroup(const utfstring& title) const;

    int64_t m_pageCounter = 0;
    // 0 not known yet, 1 index pages answer like their folders, 2 they do not.
    int32_t m_aliasState = 0;
    bool m_blocked = false;
    bool m_ignoreCase = true;

private:
    CLink* m_homeLink = nullptr;
    CLink* m_rootLink = nullptr;
    CPage* m_homePage = nullptr;
    std::vector<CPage*> m_pages;
    std::map<utfstring, TitleGroup> m_titles;
};
