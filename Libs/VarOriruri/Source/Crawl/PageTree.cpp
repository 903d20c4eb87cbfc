/*
 * Arranges the crawled pages as the tree that a map draws. SetWebStruct leads to BuildPageTree,
 * which gives sites their structures and pages their nodes; the start site's home node then claims
 * pages breadth-first along their links, and pages left over go under the source of their own
 * link. A page owns its node, while nodes refer to one another by plain pointers that the
 * destructor undoes. Builds share one work queue and the Visited flags, so they run under the web
 * lock. Nodes read from a document need CheckPageTree before their pointers may be followed.
 */
#include "Crawl/PageTree.h"

#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Foundation/LogContext.h"
#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"
#include "Foundation/Text/StringSearch.h"
#include "WebAccess/Url/UrlParser.h"

#include <strings.h>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

extern CLogContext g_theLog;

namespace
{
CPersistentClass<CTreePageStruct> s_treePageClass;
CPersistentClass<CTreeSiteStruct> s_treeSiteClass;
CPersistentClass<CTreeWebStruct> s_treeWebClass;

// The nodes a build has claimed and not yet taken, shared by all builds
// (one at a time, under the web lock).
std::vector<CTreePageStruct*>& WorkQueue()
{
    static std::vector<CTreePageStruct*> queue;
    return queue;
}

// A link of another type claims nothing, but its target can still be placed at the end of the
// build by AddRemainingChildren.
bool IsClaimingType(int type)
{
    switch (type)
    {
    case CLink::typeLink:
    case CLink::typeFrame:
    case CLink::typeImage:
    case CLink::typeUserPage:
    case CLink::typeLinkElement:
    case CLink::typeSpecial:
    case CLink::typeFormAction:
    case CLink::typeStyleSheet:
        return true;
    default:
        return false;
    }
}

bool OwnLinkExists(const CPage* page)
{
    return page->m_link && page->m_link->HasFlag(CLink::flagExists);
}

// Whether the page's links may place other pages: it takes part in the
// tree and was really found, or the other page has no other way in.
bool MayPlace(const CPage* source, const CPage* target)
{
    return (source->TestFlag(PageFlag::TreeLinks) && OwnLinkExists(source)) || target->m_linksIn.size() == 1;
}

void AddRemainingChild(CPage* page, void*)
{
    CTreePageStruct::AddRemainingChildren(page);
}

void CollectNode(CPage* page, void* data)
{
    // The data pointer must be the vector of page and node pairs that CheckPageTree passes; pages
    // without a tree node are left out.
    if (CTreePageStruct* node = page->GetTreeNode())
        static_cast<std::vector<std::pair<CPage*, CTreePageStruct*>>*>(data)->emplace_back(page, node);
}
} // namespace

// The page's node.

void CPage::SetPageStruct(std::unique_ptr<CTreePageStruct> node)
{
    if (!node)
        return;
    // SetSiteStruct already holds this lock when it gets here through GiveNode, so the lock has to
    // admit the same thread twice.
    CCriticalSectionLock hold(g_theWeb.GetLock());
    // The former node is destroyed here and takes itself out of the tree; its children are left
    // without a parent.
    m_pageStruct = std::move(node);
    RecountMemory();
}

CTreePageStruct* CPage::GetTreeNode() const
{
    return dynamic_cast<CTreePageStruct*>(m_pageStruct.get());
}

// The site's and the web's structures.

namespace
{
// Gives the page the node the structure makes for it.
void GiveNode(CPage* page, CSiteStruct& structure)
{
    std::unique_ptr<CPageStruct> made = structure.CreatePageStruct(page);
    // A structure that makes no tree node changes nothing: the page keeps the node it had.
    if (auto* node = dynamic_cast<CTreePageStruct*>(made.get()))
    {
        made.release();
        page->SetPageStruct(std::unique_ptr<CTreePageStruct>(node));
    }
}
} // namespace

void CSite::SetSiteStruct(std::unique_ptr<CSiteStruct> structure)
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    // Needed before a build, as ClaimChildren passes over pages that still carry the Visited mark.
    ResetVisitFlags();
    if (structure)
    {
        // A new structure replaces the node of each page, which dissolves the places they had. A
        // null structure, handled below, only gives nodes to pages that lack one and so keeps the
        // existing tree.
        m_siteStruct = std::move(structure);
        for (CPage* page : m_pages)
            if (page)
                GiveNode(page, *m_siteStruct);
    }
    else if (m_siteStruct)
    {
        for (CPage* page : m_pages)
            if (page && !page->m_pageStruct)
                GiveNode(page, *m_siteStruct);
    }
}

void CWeb::SetWebStruct(std::unique_ptr<CWebStruct> structure)
{
    CCriticalSectionLock hold(m_lock);
    // Decided before the move below, which leaves the argument empty in either case.
    const bool update = structure == nullptr;
    if (structure)
        m_webStruct = std::move(structure);
    if (auto* tree = dynamic_cast<CTreeWebStruct*>(m_webStruct.get()))
        BuildPageTree(*tree, update);
    else if (update && m_startSite)
        m_startSite->SetSiteStruct(nullptr);
}

// Nodes.

CTreePageStruct::~CTreePageStruct()
{
    // The neighbours of a node just read from a document may be wrong or gone, so they are not
    // touched until CheckPageTree has marked the node as checked.
    if (m_readUnchecked)
        return;
    Detach();
    DetachChildren();
}

void CTreePageStruct::AppendChild(CTreePageStruct* child)
{
    // The end of the list is found by walking it, so adding a child takes longer the more children
    // there are. The child's own sibling pointers are overwritten, so it must not be in another
    // list.
    CTreePageStruct* last = m_firstChild;
    while (last && last->m_next)
        last = last->m_next;
    child->m_next = nullptr;
    child->m_previous = last;
    if (last)
        last->m_next = child;
    else
        m_firstChild = child;
    child->m_parent = this;
    child->m_placed = true;
}

void CTreePageStruct::Unlink()
{
    // The neighbours are not told, so this fits only when all nodes of the tree are unlinked
    // together, as CheckPageTree does.
    m_parent = m_next = m_previous = m_firstChild = m_preferredParent = nullptr;
    m_placed = false;
}

void CTreePageStruct::Detach()
{
    // A claimed node can name a parent before it is in that parent's list, hence the test that it
    // really is the first child. The node keeps its own children.
    if (m_parent && m_parent->m_firstChild == this)
        m_parent->m_firstChild = m_next;
    if (m_previous)
        m_previous->m_next = m_next;
    if (m_next)
        m_next->m_previous = m_previous;
    m_parent = m_next = m_previous = nullptr;
    m_placed = false;
}

void CTreePageStruct::DetachChildren()
{
    CTreePageStruct* child = m_firstChild;
    m_firstChild = nullptr;
    while (child)
    {
        // Read before the child's pointers are cleared. Each child becomes a root and keeps its
        // own subtree.
        CTreePageStruct* next = child->m_next;
        child->m_parent = child->m_next = child->m_previous = nullptr;
        child->m_placed = false;
        child = next;
    }
}

void CTreePageStruct::UnlinkChildrenForLink(const CLink& link)
{
    for (CTreePageStruct* child = m_firstChild; child;)
    {
        // Detach clears m_next, so the following child is fetched first.
        CTreePageStruct* next = child->m_next;
        const CPage* page = child->m_page;
        if (page && page->m_link && link.IsSameUrl(*page->m_link))
            child->Detach();
        child = next;
    }
}

void CTreePageStruct::Build()
{
    if (!m_page)
        return;
    // Preferred parents: a menu referrer, else a folder page.
    if (CSite* site = m_page->m_site)
    {
        for (CPage* page : site->GetPages())
        {
            CTreePageStruct* node = page->GetTreeNode();
            if (!node || !page->m_link || page->m_link->m_type != CLink::typePage)
                continue;
            const CPage* menuSource = nullptr;
            // The first suitable menu link decides; its source must take part in the tree and have
            // been found.
            for (const CLink* in : page->m_linksIn)
            {
                if (!in || !in->HasFlag(CLink::flagMenu) || in->HasFlag(CLink::flagIgnored))
                    continue;
                const CPage* source = in->m_source;
                if (source && source->TestFlag(PageFlag::TreeLinks) && OwnLinkExists(source))
                {
                    menuSource = source;
                    break;
                }
            }
            CTreePageStruct* menuNode = menuSource ? menuSource->GetTreeNode() : nullptr;
            // This may be null, in which case any page that links here may claim the node.
            node->m_preferredParent = menuNode ? menuNode : node->FindFolderParent();
        }
    }

    // Claiming, breadth-first; a node joins its parent's children when it is
    // taken, so children keep the order of their parent's links.
    std::vector<CTreePageStruct*>& queue = WorkQueue();
    queue.clear();
    queue.push_back(this);
    // The queue grows during the loop, so it is walked by index. If the home page links to A and
    // B, and A to C, it becomes home, A, B, C: A and B join home's children in that order, then C
    // joins A's. The root has no parent and is not appended.
    for (size_t i = 0; i < queue.size(); ++i)
    {
        CTreePageStruct* node = queue[i];
        node->ClaimChildren();
        if (!node->m_placed && node->m_parent)
            node->m_parent->AppendChild(node);
    }
    // Marks the root as placed, so that the next step does not hang it under another page.
    m_placed = true;

    // Runs only after all claims are done, since it takes any page still unplaced.
    g_theWeb.ForEachPage(&AddRemainingChild, nullptr);
    queue.clear();
}

void CTreePageStruct::ClaimChildren()
{
    CPage* page = m_page;
    if (!page)
        return;
    // The page marks itself first, so a link to itself claims nothing.
    page->SetFlags(PageFlag::Visited, true);
    for (const CLink* link : page->m_linksOut)
    {
        if (!link || link->HasFlag(CLink::flagIgnored))
            continue;
        if (link->m_dest != CLink::destOnSite && link->m_dest != CLink::destOffSite)
            continue;
        CPage* target = link->m_target;
        if (!target)
            continue;
        // The target's own link is asked too, as this link may look permitted while the page
        // itself is blocked or excluded.
        if (target->m_link && (target->m_link->m_dest == CLink::destBlockedBySite ||
                               target->m_link->m_dest == CLink::destExcluded))
            continue;
        if (target->TestFlag(PageFlag::Visited) || !MayPlace(page, target))
            continue;
        CTreePageStruct* node = target->GetTreeNode();
        if (!node || !IsClaimingType(link->m_type))
            continue;
        // The target is not marked Visited here, so its preferred parent can still claim it later.
        // If that never happens, AddRemainingChildren finds it a place.
        if (node->m_preferredParent && node->m_preferredParent != this)
            continue;
        // A node placed as a root keeps its place (it would never join the
        // child list), and one that holds this node in its subtree too (the
        // tree would become a loop).
        if (!node->m_parent && !node->m_placed && !(node->m_firstChild && IsAncestorOf(node, this)))
            node->m_parent = this;
        // Queued even if it keeps its former place, so that an update still follows the node's
        // links to new pages.
        WorkQueue().push_back(node);
        target->SetFlags(PageFlag::Visited, true);
    }
}

CTreePageStruct* CTreePageStruct::FindFolderParent() const
{
    const CPage* page = m_page;
    if (!page || !page->m_link || !page->m_site)
        return nullptr;
    utfstring address = page->m_link->Url();
    utfstring extension = page->m_link->GetExtension();
    if (!extension.empty())
        extension.insert(0, ".");
    if (address.find('?') != utfstring::npos)
    {
        // A page told apart by a query of more than one character gets no folder parent.
        const CUrlParser parsed(address.c_str(), nullptr);
        if (parsed.m_query.size() > 1)
            return nullptr;
    }
    for (int32_t level = 0; level < page->m_depth; ++level)
    {
        const size_t slash = address.rfind('/');
        if (address.empty() || slash == utfstring::npos || slash <= 9)
            return nullptr;
        // Three forms are tried at each level. For an address ending in "/a/b.html" these are
        // "/a/", "/a" and "/a.html"; the next round then cuts the last one back to "/".
        address.resize(slash + 1);
        if (CTreePageStruct* parent = ParentForAddress(address))
            return parent;
        address.resize(slash);
        if (CTreePageStruct* parent = ParentForAddress(address))
            return parent;
        address += extension;
        if (CTreePageStruct* parent = ParentForAddress(address))
            return parent;
    }
    return nullptr;
}

CTreePageStruct* CTreePageStruct::ParentForAddress(const utfstring& probe) const
{
    const CPage* page = m_page;
    const CPage* home = page->m_site ? page->m_site->GetHomePage() : nullptr;
    // A temporary link that serves only to look the address up among the known pages.
    CLink probeLink;
    CLink::SetPooled(probeLink.m_url, probe);
    probeLink.m_type = CLink::typeLink;
    const CPage* candidate = g_theWeb.FindPage(probeLink);
    // The home page is no folder parent, and a page cannot be its own. If no page has this
    // address, the linking pages below are not considered either.
    if (!candidate || candidate == home || candidate == page)
        return nullptr;

    bool candidateLinks = false;
    const CPage* byAddress = nullptr;
    for (const CLink* in : page->m_linksIn)
    {
        const CPage* source = in ? in->m_source : nullptr;
        if (!source || !source->m_link)
            continue;
        const CLink& own = *source->m_link;
        // A source that nothing links to is passed over, unless it lies at depth 1.
        if (source->m_linksIn.empty() && source->m_depth != 1)
            continue;
        if (own.HasFlag(CLink::flagIgnored) || own.m_type != CLink::typePage)
            continue;
        if (own.m_dest != CLink::destHome && own.m_dest != CLink::destOnSite &&
            own.m_dest != CLink::destOffSite)
            continue;
        if (!MayPlace(source, page))
            continue;
        // The candidate counts only if it links to this page. Failing that, the first linking page
        // whose address begins with the probe, in any case of letters, takes its place.
        if (source == candidate)
            candidateLinks = true;
        else if (!byAddress && source != page && own.Url().size() >= probe.size() &&
                 strncasecmp(own.Url().c_str(), probe.c_str(), probe.size()) == 0)
            byAddress = source;
    }
    if (candidateLinks)
        return candidate->GetTreeNode();
    return byAddress ? byAddress->GetTreeNode() : nullptr;
}

void CTreePageStruct::AddRemainingChildren(CPage* page)
{
    CTreePageStruct* node = page ? page->GetTreeNode() : nullptr;
    // A page that was not reached by a link has no source to go under and stays outside the tree.
    if (!node || node->m_placed || !page->m_link || !page->m_link->m_source)
        return;
    // Ignored pages are left out, except those with issues, which are logged and placed all the
    // same.
    if (page->m_link->HasFlag(CLink::flagIgnored))
    {
        if (page->m_issues.empty())
            return;
        g_theLog.Log(kLogError,
                     "CTreePageStruct::AddRemainingChildren page %ld is ignored but has %ld issues\n",
                     static_cast<long>(page->m_id), static_cast<long>(page->m_issues.size()));
    }
    CTreePageStruct* parent = page->m_link->m_source->GetTreeNode();
    // Hanging the node under itself or one of its own descendants would close a loop.
    if (!parent || parent == node || (node->m_firstChild && IsAncestorOf(node, parent)))
        return;
    // AppendChild overwrites the sibling pointers, so the old place has to be given up first.
    if (node->m_parent)
        node->Detach();
    parent->AppendChild(node);
}

void CTreePageStruct::MoveTo(CPage* target, int mode)
{
    CTreePageStruct* to = target ? target->GetTreeNode() : nullptr;
    // IsAncestorOf also answers true for the node itself, so a move onto itself or into its own
    // subtree is refused before anything changes.
    if (!to || IsAncestorOf(this, to) || mode < kMoveBefore || mode > kMoveFirstChild)
        return;
    // Before and after need a list of siblings, which a node without a parent does not have.
    if ((mode == kMoveBefore || mode == kMoveAfter) && !to->m_parent)
        return;
    // Has to come before the target's neighbours are read. With children A, B, C, moving B before
    // C first makes A the previous of C; read earlier, B would become its own previous.
    Detach();
    CTreePageStruct* parent = nullptr;
    switch (mode)
    {
    case kMoveBefore:
        parent = to->m_parent;
        m_previous = to->m_previous;
        m_next = to;
        if (to->m_previous)
            to->m_previous->m_next = this;
        else
            parent->m_firstChild = this;
        to->m_previous = this;
        break;
    case kMoveAfter:
        parent = to->m_parent;
        m_previous = to;
        m_next = to->m_next;
        if (to->m_next)
            to->m_next->m_previous = this;
        to->m_next = this;
        break;
    case kMoveLastChild:
        to->AppendChild(this);
        parent = to;
        break;
    default:
        parent = to;
        m_next = to->m_firstChild;
        if (m_next)
            m_next->m_previous = this;
        to->m_firstChild = this;
        break;
    }
    m_parent = parent;
    m_placed = true;
}

// Walking.

bool CTreePageStruct::IsShown() const
{
    return m_page && m_page->TestFlag(PageFlag::Visible) && !m_page->TestFlag(PageFlag::Hidden) &&
           m_page->m_link && m_page->m_link->IsMapLink();
}

int CTreePageStruct::CountShownChildren() const
{
    int count = 0;
    for (const CTreePageStruct* child = m_firstChild; child; child = child->m_next)
        if (child->IsShown())
            ++count;
    return count;
}

CTreePageStruct* CTreePageStruct::FirstShownChild() const
{
    for (CTreePageStruct* child = m_firstChild; child; child = child->m_next)
        if (child->IsShown())
            return child;
    return nullptr;
}

CTreePageStruct* CTreePageStruct::LastShownChild() const
{
    CTreePageStruct* last = nullptr;
    for (CTreePageStruct* child = m_firstChild; child; child = child->m_next)
        if (child->IsShown())
            last = child;
    return last;
}

CTreePageStruct* CTreePageStruct::NextShownSibling() const
{
    for (CTreePageStruct* sibling = m_next; sibling; sibling = sibling->m_next)
        if (sibling->IsShown())
            return sibling;
    return nullptr;
}

int CTreePageStruct::CountShownDescendants() const
{
    // Walked without recursion: a chain of pages each found on the one
    // before makes a tree as deep as the crawl is long.
    int count = 0;
    const CTreePageStruct* node = m_firstChild;
    while (node)
    {
        // The subtree of a node that is not shown is skipped with it. If A is shown with two shown
        // children and its sibling B is hidden with one child, the count is 3.
        if (node->IsShown())
        {
            ++count;
            if (node->m_firstChild)
            {
                node = node->m_firstChild;
                continue;
            }
        }
        node = NextInSubtree(node);
    }
    return count;
}

const CTreePageStruct* CTreePageStruct::NextInSubtree(const CTreePageStruct* node) const
{
    // Climbs until some node has a next sibling, and stops at this node so that the walk never
    // leaves its subtree.
    while (node && node != this && !node->m_next)
        node = node->m_parent;
    return node && node != this ? node->m_next : nullptr;
}

CTreePageStruct* CTreePageStruct::SkipSingleChildChain()
{
    CTreePageStruct* node = this;
    // Goes down while the first child has children of its own and at most one child is shown. For
    // a chain home, A, B with leaves below B, the answer is B.
    while (node->m_firstChild && node->m_firstChild->m_firstChild)
    {
        if (node->CountShownChildren() > 1)
            break;
        node = node->m_firstChild;
    }
    return node;
}

long CTreePageStruct::VisitPages(const PageVisitor& visit)
{
    long result = visit(m_page);
    const CTreePageStruct* node = m_firstChild;
    while (node)
    {
        // Nodes that are not shown are visited too. A result does not stop the walk; the last one
        // is returned. The way onward is read after the call, so the visitor must not destroy the
        // node.
        result = visit(node->m_page);
        node = node->m_firstChild ? node->m_firstChild : NextInSubtree(node);
    }
    return result;
}

bool CTreePageStruct::IsShownInTree() const
{
    // Unlike IsShown, this does not ask for the Visible flag.
    return m_page && m_page->m_link && m_page->m_link->IsMapLink() && !m_page->TestFlag(PageFlag::Hidden);
}

bool CTreePageStruct::IsAncestorOf(const CTreePageStruct* a, const CTreePageStruct* b)
{
    // Relies on chains of parents that end, which CheckPageTree establishes for a tree read from a
    // document.
    for (const CTreePageStruct* node = b; node; node = node->m_parent)
        if (node == a)
            return true;
    return false;
}

// Stored forms.

void CTreePageStruct::Write(CObjOStream& out)
{
    g_theLog.Log(kLogTrace, "CTreePageStruct::Write\n");
    // This order is used twice, first for the neighbours' pages and then for their nodes, and Read
    // depends on it.
    CTreePageStruct* const nodes[] = {m_parent, m_next, m_previous, m_firstChild};
    out.WriteObject(m_page);
    for (CTreePageStruct* node : nodes)
        out.WriteObject(node ? node->m_page : nullptr);
    for (CTreePageStruct* node : nodes)
        out.WriteObject(node);
}

void CTreePageStruct::Read(CObjIStream& in)
{
    g_theLog.Log(kLogTrace, "CTreePageStruct::Read\n");
    m_page = in.ReadObjectOf<CPage>();
    // The four page references are read only to move past them; the nodes that follow hold the
    // same relations.
    for (int i = 0; i < 4; ++i)
        in.ReadObject();
    m_parent = in.ReadObjectOf<CTreePageStruct>();
    m_next = in.ReadObjectOf<CTreePageStruct>();
    m_previous = in.ReadObjectOf<CTreePageStruct>();
    m_firstChild = in.ReadObjectOf<CTreePageStruct>();
    // The mark is not stored but derived: a root with children counts as placed, a node with no
    // neighbours does not.
    m_placed = m_parent || m_next || m_previous || m_firstChild;
    m_readUnchecked = true;
}

void CTreeSiteStruct::Build()
{
    // A site without a home page, or whose home page has no tree node, builds nothing.
    CPage* home = m_site ? m_site->GetHomePage() : nullptr;
    if (CTreePageStruct* root = home ? home->GetTreeNode() : nullptr)
        root->Build();
}

std::unique_ptr<CPageStruct> CTreeSiteStruct::CreatePageStruct(CPage* page)
{
    return std::make_unique<CTreePageStruct>(page);
}

void CTreeSiteStruct::Read(CObjIStream& in)
{
    m_site = in.ReadObjectOf<CSite>();
}

void CTreeSiteStruct::Write(CObjOStream& out)
{
    out.WriteObject(m_site);
}

CTreeWebStruct::CTreeWebStruct() : m_web(&g_theWeb) {}

void CTreeWebStruct::Build(int)
{
    // Only the start site is built from; pages of other sites join through the links that lead to
    // them.
    CSite* start = m_web ? m_web->GetStartSite() : nullptr;
    if (CSiteStruct* structure = start ? start->GetSiteStruct() : nullptr)
        structure->Build();
}

std::unique_ptr<CSiteStruct> CTreeWebStruct::CreateSiteStruct(CSite* site)
{
    return std::make_unique<CTreeSiteStruct>(site);
}

void CTreeWebStruct::Read(CObjIStream& in)
{
    m_web = &g_theWeb;
    // Other versions read nothing here and keep the global web.
    if (in.GetHeader().m_version != 1)
        return;
    if (CWeb* stored = in.ReadObjectOf<CWeb>())
        m_web = stored;
}

void CTreeWebStruct::Write(CObjOStream& out)
{
    out.WriteObject(m_web);
}

bool CTreeWebStruct::IsValid() const
{
    return m_web == &g_theWeb;
}

void BuildPageTree(CTreeWebStruct& tree, bool update)
{
    // The lock is taken again although SetWebStruct may hold it already, because this function can
    // be called on its own.
    CWeb* web = tree.GetWeb();
    if (!web)
        return;
    CCriticalSectionLock hold(web->GetLock());
    CSite* start = web->GetStartSite();
    if (!update)
    {
        // The start site last.
        for (const auto& site : web->GetSites())
            if (site.get() != start)
                site->SetSiteStruct(tree.CreateSiteStruct(site.get()));
        if (start)
            start->SetSiteStruct(tree.CreateSiteStruct(start));
    }
    else if (start)
    {
        // An update only gives nodes to pages of the start site that lack them; the build below
        // then adds these to the tree as it stands.
        start->SetSiteStruct(nullptr);
    }
    tree.Build(update ? 1 : 0);
}

bool CheckPageTree(CWeb& web)
{
    CCriticalSectionLock hold(web.GetLock());
    std::vector<std::pair<CPage*, CTreePageStruct*>> nodes;
    web.ForEachPage(&CollectNode, &nodes);
    std::unordered_set<const CTreePageStruct*> known;
    // Pointers are compared with this set before they are followed, so a stray one is never read
    // through.
    for (const auto& entry : nodes)
        known.insert(entry.second);

    const auto sound = [&]
    {
        const auto isKnown = [&](const CTreePageStruct* node) { return !node || known.count(node) != 0; };
        for (const auto& [page, node] : nodes)
        {
            // These tests come first because the ones below read through the neighbours' pointers.
            if (node->GetPage() != page || !isKnown(node->GetParent()) || !isKnown(node->GetNextSibling()) ||
                !isKnown(node->GetPreviousSibling()) || !isKnown(node->GetFirstChild()))
                return false;
            if (!node->GetParent() && (node->GetNextSibling() || node->GetPreviousSibling()))
                return false;
            if (node->GetNextSibling() && node->GetNextSibling()->GetPreviousSibling() != node)
                return false;
            if (node->GetPreviousSibling() && node->GetPreviousSibling()->GetNextSibling() != node)
                return false;
        }
        // Each child list, walked once from its first child, holds exactly
        // the nodes that name its owner as their parent.
        std::unordered_map<const CTreePageStruct*, const CTreePageStruct*> listedUnder;
        for (const auto& entry : nodes)
        {
            const CTreePageStruct* parent = entry.second;
            const CTreePageStruct* first = parent->GetFirstChild();
            if (first && first->GetPreviousSibling())
                return false;
            // A child met a second time makes emplace fail, which catches a node in two lists and
            // also ends a list that runs in a circle.
            for (const CTreePageStruct* child = first; child; child = child->GetNextSibling())
                if (child->GetParent() != parent || !listedUnder.emplace(child, parent).second)
                    return false;
        }
        for (const auto& entry : nodes)
            if (entry.second->GetParent() && !listedUnder.count(entry.second))
                return false;
        // No node is its own ancestor: every chain of parents ends within as
        // many steps as there are nodes, checked once per node.
        std::unordered_set<const CTreePageStruct*> rooted;
        for (const auto& entry : nodes)
        {
            std::vector<const CTreePageStruct*> chain;
            const CTreePageStruct* node = entry.second;
            // Stops at a node whose chain is already known to end, so no stretch is walked twice.
            // Among 3 nodes, a chain of 4 must have met one of them again.
            while (node && !rooted.count(node))
            {
                chain.push_back(node);
                if (chain.size() > nodes.size())
                    return false;
                node = node->GetParent();
            }
            rooted.insert(chain.begin(), chain.end());
        }
        return true;
    }();
    // Done whatever the outcome, since the destructor leaves neighbours alone until a node is
    // marked.
    for (const auto& entry : nodes)
        entry.second->MarkChecked();
    if (sound)
        return true;
    g_theLog.Log(kLogError, "CheckPageTree: the page tree of the document is damaged and was taken apart\n");
    // All nodes are cleared together, so none is left pointing at another. The pages keep their
    // nodes, which have no place until the tree is built again.
    for (const auto& entry : nodes)
        entry.second->Unlink();
    return false;
}
