#pragma once
// The global web: the one crawl of the process and the recursive web lock
// that guards the crawl model.
//
// INCOMPLETE, until the crawl driver is built: this holds only what engine
// start-up and shut-down, links and pages ask of the web (the lock, the
// scope and traverse-mode words, the start site, the link index, the page
// walk). The crawl driver completes this class and replaces Web.cpp's
// stand-in parts (the sites list, IsBlocked, WaitBetweenPages); callers keep
// these names.
#include "Foundation/StringTypes.h"
#include "Foundation/ThreadCriticalSection.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CLink;
class CPage;
class CSite;

enum class CrawlScope : int32_t
{
    Blocked = 0,
    StartOnly = 1,
    StartSite = 2,
    AllSites = 4,
};

enum class ScanType : int32_t
{
    WholeSite = 0,
    PageOnly = 1,
    PageAndLinks = 2,
    Folder = 3,
};

enum class TraverseMode : int32_t
{
    Idle = 0,
    NewCrawl = 1,
    Recheck = 2,
};

class CWeb
{
public:
    CWeb();
    ~CWeb();

    CWeb(const CWeb&) = delete;
    CWeb& operator=(const CWeb&) = delete;

    // Loads the page-status images and, once, the MIME-type icons.
    void LoadStatusImages();
    // Under the web's lock, forgets the last crawl: the link index and every
    // site with its pages.
    void Clear();
    // The estimated size of the crawl in bytes.
    size_t Sizeof() const { return 0; }

    const std::vector<std::string>& GetStatusImages() const { return m_statusImages; }
    CThreadCriticalSection& GetLock() { return m_lock; }

    // Sites. The first site of a crawl is its start site (also called the
    // home site); the web owns every site.
    CSite* AddSite(const CLink& link);
    CSite* GetStartSite() const { return m_startSite; }
    CSite* GetHomeSite() const { return m_startSite; }

    // The link index: address keys (CLink::GetIndexKey of a link's address
    // and alias) to links, not owned. The first link with a target page
    // keeps its entry.
    void IndexLink(CLink* link);
    void UnindexLink(CLink* link);
    CLink* FindLink(const CLink& link);
    CPage* FindPage(const CLink& link);
    void ClearLinkIndex();
    size_t GetIndexSize();

    // Whether the web's block patterns exclude the link.
    bool IsBlocked(const CLink& link);
    // Waits out the politeness delay before a request for the link.
    void WaitBetweenPages(const CLink& link, int flags);

    // Calls the function for every page of every site in order.
    void ForEachPage(void (*function)(CPage* page, void* data), void* data);

    CrawlScope m_scope = CrawlScope::StartSite;
    ScanType m_scanType = ScanType::WholeSite;
    TraverseMode m_traverseMode = TraverseMode::Idle;
    // Set while a CSV map-data import runs.
    bool m_importInProgress = false;

private:
    CThreadCriticalSection m_lock;
    std::vector<std::unique_ptr<CSite>> m_sites;
    CSite* m_startSite = nullptr;
    std::map<utfstring, CLink*> m_linkIndex;
    std::vector<std::string> m_statusImages;
    std::vector<std::string> m_typeIcons;
};

extern CWeb g_theWeb;
