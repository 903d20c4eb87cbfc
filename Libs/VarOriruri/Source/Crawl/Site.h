#pragma once
// The pages of one host of a crawl, in the order they were found, with the
// site's home page, its robots.txt page and rules, and an index of page
// titles. The web creates a site for every host it meets; the first becomes
// the start site, whose page counter numbers every page of the crawl.
//
// Every operation but IsOnSite takes the web lock itself.
#include "Foundation/Archive/PersistentObj.h"
#include "Foundation/OwningVector.h"
#include "Platform/StringTypes.h"
#include "WebAccess/Http/BrowserPage.h"
#include "WebAccess/Robots/RobotsPattern.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

class CLink;
class CPage;
class CSiteStruct;
class CUrlParser;
class CObjIStream;
class CObjOStream;

// The registrable domain of a host (the public suffix and one label more,
// from the Public Suffix List), lower-cased; the host itself when it has
// none (an address, a bare suffix, a single label).
utfstring GetRegistrableDomain(std::string_view host);

class CSite : public CPersistentObj, public CRobotsSite
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("Site");
    static constexpr uint16_t kSchema = 6;

    // An empty site for reading.
    CSite();
    // A site for the host of the link; its home link is a copy of the link.
    explicit CSite(const CLink& link);
    ~CSite() override;

    CSite(const CSite&) = delete;
    CSite& operator=(const CSite&) = delete;

    // The parts of a link's address that decide its site, parsed once for
    // a search over all sites.
    struct AddressParts
    {
        utfstring hostAndPort; // lower case, with ":" and the port when present
        utfstring host;        // lower case, without the port
        mutable utfstring registrable;
        mutable bool hasRegistrable = false;
        const utfstring& GetRegistrable() const;
    };
    static AddressParts GetAddressParts(const CLink& link);
    static AddressParts GetAddressParts(const utfstring& url);
    // The parts of an address parsed already.
    static AddressParts GetAddressParts(const CUrlParser& address);
    // Tells this thread's next GetAddressParts of the address what it
    // gives, as parsed ahead on another thread (by GetAddressParts too) or
    // by the resolution that made the address.
    static void KeepAddressParts(const utfstring& url, const AddressParts& parts);

    // Whether the link's address belongs to this site (no lock taken).
    bool IsOnSite(const CLink& link) const;
    bool IsOnSite(const CLink& link, const AddressParts& parts) const;
    // Whether the site's robots rules or its blocked flag exclude the link.
    bool IsBlockedByRobots(const CLink& link) const;

    // The page for the link: a new page numbered by the start site's
    // counter, or the one the web's index already knows; none when a limit
    // refuses it. A page given back has the link indexed.
    CPage* AddPage(CLink& link);
    const COwningVector<CPage>& GetPages() const { return m_pages; }
    int64_t GetPageCount() const;

    // robots.txt: fetched for the start site only, when the settings ask
    // for it. The request runs without the web lock.
    void FetchRobotsTxt();
    // Whether FetchRobotsTxt has run (or was not wanted) for this site.
    bool HasFetchedRobotsTxt() const { return m_robotsFetched; }
    // Takes one pattern link (block or allow) into the robots rules.
    void AddRobotsBlock(std::unique_ptr<CLink> pattern);
    const COwningVector<CLink>& GetRobotsRules() const { return m_robotsRules; }
    CPage* GetRobotsTxtPage() const { return m_robotsPage.get(); }

    // CRobotsSite
    utfstring GetServerUrl() const override;
    utfstring GetHomeUrl() const override;
    void AddRobotsBlock(CRobotsPattern pattern) override;
    void SetRobotsResponse(CPageHeaders headers, const OsString& localFile) override;

    // The site's page-tree structure. A structure replaces the old
    // one and gives every page a new node of its own; none gives a node
    // only to the pages without one. Both first reset the visit flags.
    void SetSiteStruct(std::unique_ptr<CSiteStruct> structure);
    CSiteStruct* GetSiteStruct() const { return m_siteStruct.get(); }

    // Pickers. Each resumes where the last one stopped, so a crawl walks the
    // page list once for its visits and once for its downloads.
    CPage* GetNextPageToVisit();
    // The page GetNextPageToVisit would give now, left as it is.
    CPage* PeekNextPageToVisit() const;
    // Among the `window` entries of the page list from the visit cursor,
    // the first page GetNextPageToVisit may give that no thread has taken
    // for download, or that a thread has downloaded, and `take` accepts,
    // left as it is.
    CPage* PeekPageToFetchAhead(size_t window, const std::function<bool(const CPage&)>& take) const;
    CPage* GetNextPageToDownload();
    CPage* GetNextFlaggedPage();
    void ResetVisitFlags();
    // Told by a page of this site when its flags or download state change
    // (under the web lock), so that the pickers and the found count follow.
    void NoteFlagsChanged(const CPage& page, unsigned before, unsigned after);
    void NoteDownloadStateChanged(const CPage& page);
    // Keeps room for the pages of a crawl; Shrink gives back what is unused.
    void ReservePages(size_t count);
    void ShrinkPages();

    // Counts.
    int64_t CountPagesAtDepth(int64_t depth) const;
    int64_t CountPagesWithStatus(int32_t status) const;
    // The pages whose own link is of the kind, kept as a running count
    // (every page's kind is fixed when it joins the list or is read).
    int64_t CountPagesByLinkKind(int type) const;
    // The same count walked over the page list (for checking the running
    // count).
    int64_t WalkPagesByLinkKind(int type) const;
    int64_t CountFoundPages() const;
    bool HomeLinksToOnePage() const;

    CLink* GetHomeLink() const { return m_homeLink.get(); }
    // The root link when there is one, else the home link.
    CLink* GetRootLink() const { return m_rootLink ? m_rootLink.get() : m_homeLink.get(); }
    CPage* GetHomePage() const { return m_homePage; }
    // Takes a root link (documents only).
    void SetRootLink(std::unique_ptr<CLink> link);

    // The title index (under the web lock).
    struct TitleGroup
    {
        CPage* first = nullptr;
        std::set<CPage*> others;
    };
    void IndexTitle(CPage* page);
    void UnindexTitle(CPage* page);
    const TitleGroup* FindTitleGroup(const utfstring& title) const;
    // The page's group when the page is one of its others with content
    // unlike the first page's; otherwise an empty group.
    const TitleGroup& FindSameTitlePages(CPage* page) const;

    // The estimated bytes held by the site, kept as a running total: a page
    // whose estimate may have changed is recounted (CPage::RecountMemory).
    size_t Sizeof() const;
    void RecountPage(CPage& page);
    // The same estimate walked over every page and title (for checking the
    // running total).
    size_t MeasureSize() const;
    // Counts every page, title, flag and kind again and restarts the pickers
    // (after reading).
    void RecountAll();

    // Persistence.
    void Read(CObjIStream& in) override;
    void Write(CObjOStream& out) override;
    bool IsValid() const override { return true; }
    long CountObjects() const override;
    uint32_t GetClassTag() const override { return kClassTag; }
    uint16_t GetSchema() const override { return kSchema; }
    bool CanPreCreate() const override { return true; }

    int64_t m_pageCounter = 0;
    // 0 not known yet, 1 index pages answer like their folders, 2 they do not.
    // Alias resolution reads and sets it on any thread without the web lock.
    std::atomic<int32_t> m_aliasState{0};
    bool m_blocked = false;
    bool m_ignoreCase = true;
    // The end of the last download from this site (politeness delay).
    CSiteDownloadTime m_downloadTime;

private:
    // The 33-multiplier string hash of titles.
    struct TitleHash
    {
        size_t operator()(const utfstring& text) const;
    };
    static bool TakesPartInTitles(CPage* page);
    // Whether a download thread may take the page now.
    static bool IsDownloadable(const CPage* page);
    // Counts the page's kind in m_kindCounts.
    void CountKind(const CPage& page);

    std::unique_ptr<CSiteStruct> m_siteStruct;
    std::unique_ptr<CLink> m_homeLink;
    // The home link's address parts, taken when the home link is set.
    AddressParts m_home;
    std::unique_ptr<CLink> m_rootLink;
    CPage* m_homePage = nullptr;
    std::unique_ptr<CPage> m_robotsPage;
    bool m_robotsFetched = false;
    COwningVector<CPage> m_pages;
    COwningVector<CLink> m_robotsRules;
    std::unordered_map<utfstring, TitleGroup, TitleHash> m_titles;

    // Every page before the visit cursor is visited or excluded; no page
    // before the flagged cursor is flagged for re-examination.
    size_t m_visitCursor = 0;
    size_t m_flaggedCursor = 0;
    // The pages a download thread may still take, in list order with the
    // newest on top; pages that can no longer be taken are dropped as they
    // come to the top. Built again from the list when a page may be taken
    // again (a reset, a re-check).
    std::vector<CPage*> m_downloadStack;
    bool m_downloadStackStale = true;
    // Pages of the list flagged for re-examination.
    int64_t m_flaggedCount = 0;
    // Pages of the list by the kind of their own link (CLink::LinkType);
    // a kind outside the table is walked for.
    static constexpr size_t kKindCount = 18;
    std::array<int64_t, kKindCount> m_kindCounts{};
    // The counted estimates of the pages and of the title index.
    int64_t m_pageBytes = 0;
    int64_t m_titleBytes = 0;
};
