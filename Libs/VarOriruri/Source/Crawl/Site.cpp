#include "Crawl/Site.h"

#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/Web.h"
#include "Foundation/StringSearch.h"

CSite::CSite(const CLink& link) : m_homeLink(CLink::CopyWithKind(link, link.m_type)) {}

CSite::~CSite()
{
    for (CPage* page : m_pages)
        delete page;
    delete m_homeLink;
    delete m_rootLink;
}

bool CSite::IsOnSite(const CLink& link) const
{
    if (!m_homeLink || link.m_scheme != m_homeLink->m_scheme)
        return false;
    return ToLowerAscii(link.GetHost()) == ToLowerAscii(m_homeLink->GetHost());
}

bool CSite::IsBlockedByRobots(const CLink&) const
{
    return m_blocked;
}

CPage* CSite::AddPage(CLink& link)
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    CPage* page = link.m_dest == CLink::destSamePage ? link.m_source : g_theWeb.FindPage(link);
    if (!page)
    {
        page = new CPage(this, link);
        m_pages.push_back(page);
        if (!m_homePage)
            m_homePage = page;
        if (CSite* start = g_theWeb.GetStartSite())
            page->m_id = static_cast<int32_t>(++start->m_pageCounter);
        g_theWeb.IndexLink(page->m_link);
    }
    link.m_target = page;
    page->AddLinkIn(&link);
    g_theWeb.IndexLink(&link);
    return page;
}

void CSite::SetRootLink(CLink* link)
{
    delete m_rootLink;
    m_rootLink = link;
}

namespace
{
bool TakesPartInTitles(CPage* page)
{
    return page->TestFlag(PageFlag::Visible) && !page->TestFlag(PageFlag::Hidden) && page->m_link &&
           page->m_link->IsMapLink() && page->m_link->m_type != CLink::typeSpecial;
}
} // namespace

void CSite::IndexTitle(CPage* page)
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    if (!TakesPartInTitles(page))
        return;
    TitleGroup& group = m_titles[page->Title()];
    if (!group.first)
        group.first = page;
    else if (group.first != page && !page->HasSameContent(*group.first))
        group.others.insert(page);
}

void CSite::UnindexTitle(CPage* page)
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    const auto found = m_titles.find(page->Title());
    if (found == m_titles.end())
        return;
    found->second.others.erase(page);
    if (found->second.first == page)
    {
        found->second.first = nullptr;
        found->second.others.clear();
    }
}

const CSite::TitleGroup* CSite::FindTitleGroup(const utfstring& title) const
{
    const auto found = m_titles.find(title);
    return found == m_titles.end() ? nullptr : &found->second;
}
