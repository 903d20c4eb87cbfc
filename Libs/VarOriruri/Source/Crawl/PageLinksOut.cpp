// A page's links out, the re-check's mark and sweep of them, redirects that
// rename a page or merge it into the page already known at its new address,
// and the end-of-crawl pass that resolves links out and canonical links.
// Everything here runs under the web lock.
#include "Crawl/Link.h"
#include "Crawl/LinkText.h"
#include "Crawl/Page.h"
#include "Crawl/PageTree.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Foundation/LogContext.h"
#include "Foundation/PageStatus.h"
#include "Foundation/RedactUserInfo.h"
#include "Foundation/Text/StringSearch.h"
#include "Foundation/Threads/WorkerThread.h"
#include "Foundation/Utilities.h"
#include "Settings/Prefs.h"

#include <algorithm>
#include <memory>

namespace
{

constexpr int64_t kDefaultDepthLimit = 12;

// Whether the web takes more links (the link limit, and not during the
// flagged-page pass).
bool WebAcceptsLinks()
{
    return g_theWeb.CanAddLinks();
}

// The page the link leads to, found or created by the web's page admission
// (its sites, scope and page limits); the link is in the web's index after.
CPage* AdmitLink(CLink& link)
{
    return g_theWeb.AddPage(&link);
}

} // namespace

CPage::AddedLink CPage::AddLinkOut(std::unique_ptr<CLink> link, int64_t depthLimit)
{
    AddedLink added;
    // The link is filed under the web lock; a pause then holds this thread
    // only after the lock is given back.
    [&]
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        // A link that is not filed goes when the call ends.
        if (!link)
            return;
        if (link->m_scheme == CLink::schemeData)
            return;
        const int64_t limit = depthLimit != 0 ? depthLimit : kDefaultDepthLimit;
        if (link->m_depth > limit)
        {
            g_theLog.Log(kLogTrace, "CPage::AddLinkOut: ignoring link %hs because depth = %ld\n",
                         link->Url().c_str(), static_cast<long>(link->m_depth));
            return;
        }
        if (!WebAcceptsLinks())
        {
            g_theLog.Log(kLogTrace, "CPage::AddLinkOut: ignoring link %hs because CanAddLinks = false\n",
                         link->Url().c_str());
            return;
        }
        // A user name and password in a link are sent only where the page's
        // own address sends them (the ones the user gave, on their host);
        // any other is neither followed nor kept.
        if (const utfstring authority = AuthorityWithUserInfo(link->Url());
            !authority.empty() && authority != AuthorityWithUserInfo(Url()))
        {
            g_theLog.Log(kLogTrace, "CPage::AddLinkOut: ignoring link %hs because it carries a password\n",
                         link->Url().c_str());
            return;
        }
        // Resolution may have escaped the braces; the address as found keeps them.
        if (IsJavaScriptTemplateUrl(link->Url()) || IsJavaScriptTemplateUrl(link->RawUrl()))
        {
            g_theLog.Log(kLogTrace, "CPage::AddLinkOut: ignoring link %hs because IsJavaScriptTemplateUrl\n",
                         link->Url().c_str());
            return;
        }
        if (g_theWeb.m_traverseMode == TraverseMode::Recheck)
        {
            // Found again: the link the page already has is marked, the new
            // copy goes.
            bool seen = false;
            for (CLink* out : m_linksOut)
                if (out && out->IsSameUrl(*link))
                {
                    out->SetFlag(CLink::flagSeen, true);
                    seen = true;
                }
            if (seen)
                return;
            link->SetFlag(CLink::flagSeen, true);
        }

        added.target = AdmitLink(*link);

        // The links of a frame, an image or another resource that is no page of
        // the map belong to the page it was found on.
        CPage* holder = this;
        if (m_link && !m_link->IsMapLink() && m_link->m_source)
            holder = m_link->m_source;
        added.link = holder->m_linksOut.push_back(std::move(link));
        holder->RecountMemory();
    }();
    WaitWhilePaused();
    return added;
}

void CPage::RemoveStaleLinks()
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    if (g_theWeb.m_traverseMode != TraverseMode::Recheck)
        return;
    std::vector<CLink*> stale;
    for (CLink* link : m_linksOut)
    {
        if (!link)
            continue;
        if (link->HasFlag(CLink::flagSeen))
            link->SetFlag(CLink::flagSeen, false);
        else if (std::find(stale.begin(), stale.end(), link) == stale.end())
            stale.push_back(link);
    }
    for (CLink* link : stale)
        RemoveLinkOut(link);
}

void CPage::RemoveLinkOut(CLink* link)
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    if (!link)
        return;
    if (CPage* target = link->m_target)
    {
        auto& in = target->m_linksIn;
        in.erase(std::remove(in.begin(), in.end(), link), in.end());
        if (target->m_link && target->m_link->m_source == this)
            target->m_link->m_source = nullptr;
        target->RecountMemory();
    }
    g_theWeb.UnindexLink(link);
    const std::unique_ptr<CLink> removed = m_linksOut.Release(link);
    if (m_pageStruct)
        m_pageStruct->UnlinkChildrenForLink(*link);
    RecountMemory();
}

CPage* CPage::SetRedirectURL(const char* address, bool fromCanonical)
{
    const utfstring given = address ? address : "";
    // The new address is resolved against this page under the web lock; its
    // alias check may wait out the politeness delay and send requests, so it
    // runs with the lock let go, and the lock is taken again to record the
    // result. A slow server then holds up this thread only.
    std::unique_ptr<CLink> resolved;
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        resolved = std::make_unique<CLink>(this, given.c_str(), CLink::typePage, CLink::AliasCheck::Deferred);
    }
    resolved->ResolveDeferredAlias();
    CCriticalSectionLock hold(g_theWeb.GetLock());
    const CLink& probe = *resolved;
    CPage* known = g_theWeb.FindPage(probe);
    utfstring redirect = probe.Url();
    if (redirect.size() < given.size() && StartsWithNoCase(given, redirect))
        redirect = given;
    const utfstring own = Url();

    // A page keeps an address: never an empty one, nor one that carries a
    // user name and password the page's own address does not.
    if (redirect.empty() ||
        (HasUserInfo(redirect) && AuthorityWithUserInfo(redirect) != AuthorityWithUserInfo(own)))
    {
        g_theLog.Log(kLogTrace, "CPage::SetRedirectURL ignoring url=%hs redirect=%hs\n", own.c_str(),
                     redirect.c_str());
        return nullptr;
    }

    if (known == this)
    {
        g_theLog.Log(kLogTrace, "CPage::SetRedirectURL to self url=%hs redirect=%hs\n", own.c_str(),
                     redirect.c_str());
        if (m_baseLink)
            CLink::SetPooled(m_baseLink->m_url, redirect);
        return this;
    }

    if (known)
    {
        if (m_link && m_link->m_type == CLink::typeFormAction)
            g_theLog.Log(kLogTrace,
                         "CPage::SetRedirectURL ignoring redirect from %hs to %hs typeFormAction \n",
                         own.c_str(), redirect.c_str());
        else if (!known->m_link || known->m_link->m_type != CLink::typePage)
            g_theLog.Log(kLogTrace,
                         "CPage::SetRedirectURL ignoring redirect from %hs to %hs rederect page type %d \n",
                         own.c_str(), redirect.c_str(), known->m_link ? known->m_link->m_type : 0);
        else if (!m_issues.empty())
            g_theLog.Log(kLogTrace,
                         "CPage::SetRedirectURL ignoring redirect from %hs to %hs, due to %ld issues\n",
                         own.c_str(), redirect.c_str(), static_cast<long>(m_issues.size()));
        else
        {
            // This page only stands for the known page from now on: the
            // links that led here lead there, and its address is the known
            // page's alias.
            g_theLog.Log(kLogTrace, "CPage::SetRedirectURL ignoring url=%hs redirect=%hs\n", own.c_str(),
                         redirect.c_str());
            CLink::SetPooled(known->m_link->m_aliasUrl, own);
            SetFlags(PageFlag::Visible, false);
            SetFlags(PageFlag::RedirectAlias, true);
            if (m_link)
                m_link->SetFlag(CLink::flagIgnored, true);
            SetBaseLink(CLink::CopyWithKind(*known->m_link, CLink::typeBase));
            MoveLinksIn(known);
            g_theWeb.UnindexLink(m_link.get());
            g_theWeb.IndexLink(known->m_link.get());
        }
        return known;
    }

    if (g_theWeb.IsBlocked(probe) || (m_site && m_site->IsBlockedByRobots(probe)))
    {
        g_theLog.Log(kLogTrace, "CPage::SetRedirectURL alias url=%hs blocked redirect=%hs\n", own.c_str(),
                     redirect.c_str());
        SetFlags(PageFlag::Visible, false);
        SetFlags(PageFlag::RedirectAlias, true);
        if (m_link)
            m_link->SetFlag(CLink::flagIgnored, true);
        return nullptr;
    }

    g_theLog.Log(kLogTrace, "CPage::SetRedirectURL alias url=%hs redirect=%hs\n", own.c_str(),
                 redirect.c_str());
    if (!m_link)
        return nullptr;
    if (!fromCanonical || own != redirect)
    {
        CLink::SetPooled(m_link->m_aliasUrl, own);
        CLink::SetPooled(m_link->m_url, redirect);
    }
    if (m_baseLink)
        CLink::SetPooled(m_baseLink->m_url, redirect);
    if (m_site && m_baseLink && !m_site->IsOnSite(*m_baseLink) && m_link->m_dest != CLink::destHome)
    {
        g_theLog.Log(kLogTrace, "CPage::SetRedirectURL dest offsite\n");
        m_link->m_dest = CLink::destOffSite;
    }
    if (m_link->m_dest == CLink::destHome && m_site)
        if (CLink* home = m_site->GetHomeLink())
        {
            CLink::SetPooled(home->m_aliasUrl, home->Url());
            CLink::SetPooled(home->m_url, redirect);
        }
    g_theWeb.IndexLink(m_link.get());
    return nullptr;
}

void CPage::MoveLinksIn(CPage* target)
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    if (!target || target == this)
        return;
    for (CLink* link : m_linksIn)
    {
        if (!link)
            continue;
        link->m_target = target;
        target->m_linksIn.push_back(link);
    }
    m_linksIn.clear();
    target->RecountMemory();
    RecountMemory();
}

void CPage::FixupLinks()
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    const utfstring unvisited = LoadStringUtf8(kTextStatusUnvisited);

    CLink* canonical = nullptr;
    for (CLink* link : m_linksOut)
    {
        if (!link)
            continue;
        link->ResolveTarget();
        if (link->m_type == CLink::typeCanonical)
            canonical = link;
    }

    if (canonical && canonical->m_target && canonical->m_target != this)
    {
        CPage* target = canonical->m_target;
        const int targetLinks = target->CountLinksOut(CLink::typeLink, 255);
        const int ownLinks = CountLinksOut(CLink::typeLink, 255);
        if (!IsSuccessStatus(target->GetStatus()))
            g_theLog.Log(kLogTrace, "CPage::FixupLinks: SeoBrokenCanonical from %hs to %hs HTTP code %d\n",
                         Url().c_str(), target->Url().c_str(), target->GetStatus());
        else if (targetLinks == ownLinks || target->Title() == Title())
        {
            const bool same = target->m_headers.m_contentLength == m_headers.m_contentLength &&
                              target->Title() == Title() && *target->m_docType == *m_docType &&
                              targetLinks == ownLinks;
            if (g_thePrefs.m_useCanonical.m_value != 0 && same)
            {
                g_theLog.Log(kLogTrace, "CPage::FixupLinks: redirect canonical from %hs to %hs\n",
                             Url().c_str(), target->Url().c_str());
                const utfstring address = canonical->Url();
                SetRedirectURL(address.c_str(), true);
            }
            else
                g_theLog.Log(kLogTrace, "CPage::FixupLinks: ignore canonical from %hs to %hs\n",
                             Url().c_str(), target->Url().c_str());
        }
        else if (!GetMeta("refresh") && !GetMeta("Refresh") && !GetMeta("REFRESH"))
            g_theLog.Log(kLogTrace, "CPage::FixupLinks: SeoWrongCanonical from %hs (%d) to %hs (%d)\n",
                         Url().c_str(), ownLinks, target->Url().c_str(), targetLinks);
    }

    if (m_link && m_link->m_dest != CLink::destBlockedBySite && m_link->m_dest != CLink::destExcluded &&
        !TestFlag(PageFlag::Visited) && GetStatus() != kStatusUnvisited)
    {
        m_headers.SetStatus(kStatusUnvisited);
        m_headers.m_statusText = unvisited;
    }
    if (Title().empty())
        CLink::SetPooled(m_title, unvisited);
    if (ShortTitle().empty())
        CLink::SetPooled(m_shortTitle, unvisited);
    if (m_headers.m_statusText.empty())
        m_headers.m_statusText = unvisited;
}
