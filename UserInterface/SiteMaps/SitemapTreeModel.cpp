/*
 * Presents the page tree as items that hold only a page pointer, so reads and edits go through to
 * the page itself. Children are counted and indexed over the shown nodes alone, and the lookups by
 * index and by child use that same numbering. A drag is first resolved to a parent and index, then
 * checked again and carried out as a node move. Moves, titles and visibility set a changed mark,
 * and rebuilding the map works from the edited tree on a new map that replaces the current one at
 * the end.
 */
#include "SiteMaps/SitemapTreeModel.h"

#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/PageTree.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Foundation/Error.h"
#include "Foundation/LogContext.h"
#include "Maps/MapStyle.h"
#include "Maps/SiteMap.h"
#include "Platform/AppHost.h"

namespace
{
// The n-th child of the node that the editor shows; none past the last.
CTreePageStruct* ShownChild(const CTreePageStruct& node, size_t index)
{
    // The index drops only at shown children, because the flag is tested first. For A, hidden B
    // and C, index 1 passes A, skips B and returns C.
    for (CTreePageStruct* child = node.GetFirstChild(); child; child = child->GetNextSibling())
        if (child->IsShownInTree() && index-- == 0)
            return child;
    return nullptr;
}

size_t CountShownChildren(const CTreePageStruct& node)
{
    size_t count = 0;
    for (const CTreePageStruct* child = node.GetFirstChild(); child; child = child->GetNextSibling())
        if (child->IsShownInTree())
            ++count;
    return count;
}
} // namespace

CTreePageStruct* SitemapTreeItem::GetNode() const
{
    return m_page ? m_page->GetTreeNode() : nullptr;
}

bool SitemapTreeItem::IsExpanded() const
{
    return !m_page || m_page->TestFlag(PageFlag::Expanded);
}

void SitemapTreeItem::SetExpanded(bool expanded) const
{
    // The flag lives in the page, not the item, so expansion outlasts a reload of the items. It
    // does not mark the tree changed.
    if (m_page)
        m_page->SetFlags(PageFlag::Expanded, expanded);
}

bool SitemapTreeItem::IsVisible() const
{
    if (!m_page)
        return true;
    return m_page->TestFlag(PageFlag::Visible) && !m_page->TestFlag(PageFlag::Hidden) && m_page->m_link &&
           m_page->m_link->IsMapLink();
}

void SitemapTreeItem::SetVisible(bool visible) const
{
    if (m_page)
        m_page->SetFlags(PageFlag::Visible, visible);
}

utfstring SitemapTreeItem::GetShortTitle() const
{
    return m_page ? m_page->ShortTitle() : utfstring();
}

void SitemapTreeItem::SetShortTitle(const utfstring& title) const
{
    if (m_page)
        m_page->SetShortTitle(title);
}

utfstring SitemapTreeItem::GetShortUrl() const
{
    if (!m_page)
        return {};
    utfstring address = m_page->GetShortUrl();
    if (address.empty() && m_page->m_link)
        address = m_page->m_link->Url();
    return address;
}

SitemapTreeModel::SitemapTreeModel() : m_root(std::make_unique<SitemapTreeItem>(nullptr)) {}

CPage* SitemapTreeModel::HomePage()
{
    const CSite* const site = g_theWeb.GetHomeSite();
    CPage* const page = site ? site->GetHomePage() : nullptr;
    // A home page without a tree node counts as none, which leaves the root item without children.
    return page && page->GetTreeNode() ? page : nullptr;
}

void SitemapTreeModel::ReloadTree()
{
    // Destroys every item, the root included below, so pointers handed out earlier must not be
    // used after this.
    m_items.clear();
    m_root = std::make_unique<SitemapTreeItem>(nullptr);
    m_changed = false;
}

SitemapTreeItem* SitemapTreeModel::ItemOf(CPage* page)
{
    if (!page)
        return m_root.get();
    // The lookup adds an empty slot for a new page, filled just below. A page then keeps the same
    // item until the next reload, so items can be compared by address.
    std::unique_ptr<SitemapTreeItem>& item = m_items[page];
    if (!item)
        item = std::make_unique<SitemapTreeItem>(page);
    return item.get();
}

size_t SitemapTreeModel::NumberOfChildren(const SitemapTreeItem& item)
{
    if (item.GetPage())
    {
        const CTreePageStruct* const node = item.GetNode();
        return node ? CountShownChildren(*node) : 0;
    }
    return HomePage() ? 1 : 0;
}

SitemapTreeItem* SitemapTreeModel::ChildAtIndex(const SitemapTreeItem& item, size_t index)
{
    if (item.GetPage())
    {
        const CTreePageStruct* const node = item.GetNode();
        const CTreePageStruct* const child = node ? ShownChild(*node, index) : nullptr;
        return child ? ItemOf(child->GetPage()) : nullptr;
    }
    CPage* const home = HomePage();
    return index == 0 && home ? ItemOf(home) : nullptr;
}

std::optional<size_t> SitemapTreeModel::IndexOfChild(const SitemapTreeItem& parent,
                                                     const SitemapTreeItem& child)
{
    if (parent.GetPage())
    {
        const CTreePageStruct* const node = parent.GetNode();
        if (!node)
            return std::nullopt;
        // Counts shown siblings only, so the result can be passed back to ChildAtIndex. A child
        // that is not shown has no index.
        size_t index = 0;
        for (const CTreePageStruct* shown = node->GetFirstChild(); shown; shown = shown->GetNextSibling())
        {
            if (!shown->IsShownInTree())
                continue;
            if (shown->GetPage() == child.GetPage())
                return index;
            ++index;
        }
        return std::nullopt;
    }
    // The first test matters when there is no home page: the root item's null page would otherwise
    // equal the null home page and be found at 0.
    return HomePage() && child.GetPage() == HomePage() ? std::optional<size_t>(0) : std::nullopt;
}

SitemapTreeItem* SitemapTreeModel::ParentItem(const SitemapTreeItem& item)
{
    const CTreePageStruct* const node = item.GetNode();
    if (!node)
        return nullptr;
    const CTreePageStruct* const parent = node->GetParent();
    // A node without a parent belongs to the top of the tree, and the null page leads to the root
    // item.
    return ItemOf(parent ? parent->GetPage() : nullptr);
}

std::optional<SitemapTreeModel::DropPlace> SitemapTreeModel::ValidateDrop(const SitemapTreeItem& dragged,
                                                                          SitemapTreeItem* parent, long index)
{
    // Onto itself it would stay where it is.
    if (index == kOntoItem && parent == &dragged)
        return std::nullopt;
    if (index == kOntoItem && parent)
    {
        // Dropped onto a page: in front of it, in its parent.
        SitemapTreeItem* const grandparent = ParentItem(*parent);
        // Dropping onto the second shown child of P gives P and index 1. Dropping onto the home
        // page gives the root and 0, which the check below refuses; the root item has no parent
        // and is refused here.
        const std::optional<size_t> place = grandparent ? IndexOfChild(*grandparent, *parent) : std::nullopt;
        if (place)
        {
            g_theLog.Log(kLogTrace, "validateDrop: retargeting drop to parentTreeItem=%p index=%ld\n",
                         static_cast<void*>(grandparent), static_cast<long>(*place));
            parent = grandparent;
            index = static_cast<long>(*place);
        }
        else
        {
            g_theLog.Log(kLogTrace, "validateDrop: retargeting index=NSNotFound\n");
            return std::nullopt;
        }
    }
    if (!parent || !CanDropAtIndex(*parent, dragged, index))
    {
        g_theLog.Log(kLogTrace, "validateDrop: can't drop\n");
        return std::nullopt;
    }
    return DropPlace{parent, index};
}

bool SitemapTreeModel::CanDropAtIndex(const SitemapTreeItem& parent, const SitemapTreeItem& dragged,
                                      long index) const
{
    // An onto-item drop has to be turned into a real index by ValidateDrop before it gets here.
    if (!parent.GetPage() || index == kOntoItem)
        return false;
    const CTreePageStruct* const parentNode = parent.GetNode();
    const CTreePageStruct* const draggedNode = dragged.GetNode();
    if (!parentNode || !draggedNode)
        return false;
    // Never into itself or below itself.
    return !CTreePageStruct::IsAncestorOf(draggedNode, parentNode);
}

bool SitemapTreeModel::DropAtIndex(const SitemapTreeItem& parent, const SitemapTreeItem& dragged, long index)
{
    if (!CanDropAtIndex(parent, dragged, index))
        return false;
    CTreePageStruct* const parentNode = parent.GetNode();
    CTreePageStruct* const draggedNode = dragged.GetNode();
    // The index and the count refer to the children before the move, the dragged node included if
    // it is already among them. With A, B and C, moving A to 2 puts it before C, giving B, A, C;
    // index 3 equals the count and makes it the last child.
    const size_t count = CountShownChildren(*parentNode);
    if (index == 0)
    {
        draggedNode->MoveTo(parent.GetPage(), CTreePageStruct::kMoveFirstChild);
        return true;
    }
    if (static_cast<size_t>(index) < count)
    {
        const CTreePageStruct* const before = ShownChild(*parentNode, static_cast<size_t>(index));
        // Placing a node before itself is no move, so the caller does not mark the tree changed.
        if (before == draggedNode)
            return false;
        draggedNode->MoveTo(before->GetPage(), CTreePageStruct::kMoveBefore);
        return true;
    }
    draggedNode->MoveTo(parent.GetPage(), CTreePageStruct::kMoveLastChild);
    return true;
}

bool SitemapTreeModel::AcceptDrop(const SitemapTreeItem& dragged, SitemapTreeItem* parent, long index)
{
    if (!parent || index == kOntoItem)
        return false;
    const SitemapTreeItem* const from = ParentItem(dragged);
    // The dragged item must still be a shown child of its parent; the root item, which has no
    // parent, is refused too.
    if (!from || !IndexOfChild(*from, dragged))
        return false;
    if (!DropAtIndex(*parent, dragged, index))
        return false;
    // Set only after a real move, so a refused drop does not count as an edit.
    m_changed = true;
    return true;
}

void SitemapTreeModel::SetVisible(const SitemapTreeItem& item, bool visible)
{
    item.SetVisible(visible);
    m_changed = true;
}

void SitemapTreeModel::SetShortTitle(const SitemapTreeItem& item, const utfstring& title)
{
    item.SetShortTitle(title);
    m_changed = true;
}

bool SitemapTreeModel::RegenerateMap()
{
    CSiteMap* const current = CSiteMap::GetCurrentMap();
    if (!current || AppGetState() == kHostTerminating)
        return false;
    AppResetProgress();
    AppSetProgressRange(0, 50);
    bool rebuilt = false;
    try
    {
        if (const CMapStyle* const style = current->GetStyle())
        {
            // The new map gets its own copy of the style, since the old map keeps its style until
            // the swap and stays in use if the rebuild fails.
            std::unique_ptr<CSiteMap> map = CSiteMap::NewMap(style->Clone());
            map->SetMode(CSiteMap::kModeNormal);
            map->Create();
            AppSetProgressRange(50, 100);
            map->SetThumbnailFolder(current->GetThumbnailFolder());
            map->SaveTemp(kSaveTempAfterEdit, true);
            // Nothing replaces the current map until the new one has been created and saved, so an
            // error before this line leaves the old one in place.
            CSiteMap::SetCurrentMap(std::move(map));
            rebuilt = true;
        }
    }
    catch (CError* error)
    {
        g_theLog.Log(kLogError, "CMapTreeView::RegenerateMap caught error\n");
        CError::Release(error);
    }
    // Reached after success and failure alike, because the error is caught, logged and released
    // above; the caller learns of it only from the result.
    AppUpdateProgress(0);
    return rebuilt;
}
