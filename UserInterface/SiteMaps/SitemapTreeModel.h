#pragma once
// The page-tree editor's model: the pages of the crawl's page tree as
// items (one per page, and a root item above the home page), what the
// editor shows of each (title, address, visibility, expansion) and the
// editing: retitling, hiding, expanding and moving a page to another place
// in the tree. The edits go straight into the engine's pages and tree; the
// map is built again from the edited tree once the editor closes with
// something changed. Main thread, on a finished tree.
#include "Platform/StringTypes.h"

#include <cstddef>
#include <map>
#include <memory>
#include <optional>

class CPage;
class CTreePageStruct;

class SitemapTreeItem
{
public:
    explicit SitemapTreeItem(CPage* page) : m_page(page) {}

    // None for the root item.
    CPage* GetPage() const { return m_page; }
    // A page's node in the page tree; none for the root or a page without one.
    CTreePageStruct* GetNode() const;

    // Expanded in the editor (the root always is; setting it does nothing).
    bool IsExpanded() const;
    void SetExpanded(bool expanded) const;
    // Shown in the map: the page is visible, not hidden and its link belongs
    // on maps. Setting it switches the page's visibility only.
    bool IsVisible() const;
    void SetVisible(bool visible) const;
    // The page's short title (the root's is empty and stays so).
    utfstring GetShortTitle() const;
    void SetShortTitle(const utfstring& title) const;
    // The address relative to the site root, else the full address.
    utfstring GetShortUrl() const;

private:
    CPage* m_page;
};

class SitemapTreeModel
{
public:
    // Where a drop lands: under the parent, at the index among its children.
    struct DropPlace
    {
        SitemapTreeItem* parent;
        long index;
    };
    static constexpr long kOntoItem = -1;

    SitemapTreeModel();

    // The home page of the web's home site when it has a tree node.
    static CPage* HomePage();
    // Forgets every item and the edits' mark, and lists the tree again.
    void ReloadTree();
    SitemapTreeItem* GetRootItem() { return m_root.get(); }
    // The page's item, made when missing; the root item for none.
    SitemapTreeItem* ItemOf(CPage* page);

    // The children of an item are the shown children of its node in order;
    // the root's only child is the home page.
    size_t NumberOfChildren(const SitemapTreeItem& item);
    SitemapTreeItem* ChildAtIndex(const SitemapTreeItem& item, size_t index);
    std::optional<size_t> IndexOfChild(const SitemapTreeItem& parent, const SitemapTreeItem& child);
    // The item of the parent node's page (the root item for the home page);
    // none for the root or a page without a node.
    SitemapTreeItem* ParentItem(const SitemapTreeItem& item);

    // Drag and drop. A drop onto an item (index kOntoItem) is moved to that
    // item's own place in its parent (a drop onto itself is refused); the
    // answer is where the dragged item may go, or none when it may not.
    std::optional<DropPlace> ValidateDrop(const SitemapTreeItem& dragged, SitemapTreeItem* parent,
                                          long index);
    // Whether the dragged item may become the parent's child at the index:
    // not onto the root, not into itself or below itself.
    bool CanDropAtIndex(const SitemapTreeItem& parent, const SitemapTreeItem& dragged, long index) const;
    // Moves the dragged page's node to the index among the parent's shown
    // children; false when it did not move.
    bool DropAtIndex(const SitemapTreeItem& parent, const SitemapTreeItem& dragged, long index);
    // A drop the editor accepts: moves and marks the tree changed.
    bool AcceptDrop(const SitemapTreeItem& dragged, SitemapTreeItem* parent, long index);

    // Edits that change the map (visibility, titles, moves) mark the tree.
    void SetVisible(const SitemapTreeItem& item, bool visible);
    void SetShortTitle(const SitemapTreeItem& item, const utfstring& title);
    bool IsChanged() const { return m_changed; }
    void SetChanged(bool changed) { m_changed = changed; }

    // Builds the current map again from the edited tree, renders it as the
    // next temporary document and makes it current; false when there is no
    // map, the program is quitting or the engine failed (then the old map
    // stays).
    static bool RegenerateMap();

private:
    std::unique_ptr<SitemapTreeItem> m_root;
    std::map<CPage*, std::unique_ptr<SitemapTreeItem>> m_items;
    bool m_changed = false;
};
