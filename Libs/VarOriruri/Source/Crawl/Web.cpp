#include "Crawl/Web.h"

#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"

CWeb g_theWeb;

CWeb::CWeb()
{
    // The shared string pool must outlive the web, whose links and pages
    // release their strings when it is destroyed at exit.
    SharedStringPool();
}

CWeb::~CWeb()
{
    Clear();
}

void CWeb::LoadStatusImages()
{
    CCriticalSectionLock hold(m_lock);
    if (m_statusImages.empty())
        m_statusImages = {"Map/errUnvisited.png",  "Map/errNotFound.png",     "Map/errTimeout.png",
                          "Map/errParseError.png", "Map/errUnauthorized.png", "Map/errHttpError.png",
                          "Map/errMemError.png"};
    if (m_typeIcons.empty())
        m_typeIcons = {"Map/iconPDF.png", "Map/iconDOC.png", "Map/iconXLS.png", "Map/iconPPT.png"};
}

void CWeb::Clear()
{
    CCriticalSectionLock hold(m_lock);
    // The index first: the links it names go with their pages.
    m_linkIndex.clear();
    m_startSite = nullptr;
    m_sites.clear();
}

CSite* CWeb::AddSite(const CLink& link)
{
    CCriticalSectionLock hold(m_lock);
    m_sites.push_back(std::make_unique<CSite>(link));
    if (!m_startSite)
        m_startSite = m_sites.back().get();
    return m_sites.back().get();
}

void CWeb::IndexLink(CLink* link)
{
    if (!link || link->m_type == CLink::typeRobotsTxt)
        return;
    CCriticalSectionLock hold(m_lock);
    for (const utfstring* address : {&link->Url(), &link->AliasUrl()})
    {
        if (address->empty())
            continue;
        const utfstring key = link->GetIndexKey(*address);
        if (key.empty())
            continue;
        CLink*& entry = m_linkIndex[key];
        if (!entry || !entry->m_target)
            entry = link;
    }
}

void CWeb::UnindexLink(CLink* link)
{
    if (!link)
        return;
    CCriticalSectionLock hold(m_lock);
    if (m_linkIndex.empty())
        return;
    for (const utfstring* address : {&link->Url(), &link->AliasUrl()})
    {
        if (address->empty())
            continue;
        const auto found = m_linkIndex.find(link->GetIndexKey(*address));
        if (found != m_linkIndex.end() && found->second == link)
            m_linkIndex.erase(found);
    }
}

CLink* CWeb::FindLink(const CLink& link)
{
    CCriticalSectionLock hold(m_lock);
    CLink* found = nullptr;
    const utfstring key = link.Url().empty() ? utfstring() : link.GetIndexKey(link.Url());
    auto entry = key.empty() ? m_linkIndex.end() : m_linkIndex.find(key);
    if (entry == m_linkIndex.end() && !link.AliasUrl().empty())
    {
        const utfstring aliasKey = link.GetIndexKey(link.AliasUrl());
        if (!aliasKey.empty())
            entry = m_linkIndex.find(aliasKey);
    }
    if (entry != m_linkIndex.end())
        found = entry->second;
    if (found && link.m_type == CLink::typeUserPage && !link.IsSameUrl(*found))
        return nullptr;
    return found;
}

CPage* CWeb::FindPage(const CLink& link)
{
    CCriticalSectionLock hold(m_lock);
    const CLink* found = FindLink(link);
    return found ? found->m_target : nullptr;
}

void CWeb::ClearLinkIndex()
{
    CCriticalSectionLock hold(m_lock);
    m_linkIndex.clear();
}

size_t CWeb::GetIndexSize()
{
    CCriticalSectionLock hold(m_lock);
    return m_linkIndex.size();
}

bool CWeb::IsBlocked(const CLink&)
{
    // The address filters come with the crawl driver; until then nothing is
    // excluded.
    return false;
}

void CWeb::WaitBetweenPages(const CLink&, int)
{
    // The politeness delay comes with the download threads.
}

void CWeb::ForEachPage(void (*function)(CPage* page, void* data), void* data)
{
    CCriticalSectionLock hold(m_lock);
    for (const auto& site : m_sites)
        for (CPage* page : site->GetPages())
            function(page, data);
}
