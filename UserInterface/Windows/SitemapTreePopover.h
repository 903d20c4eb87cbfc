#pragma once
// The page-tree editor: a popover listing the crawl's page tree (a tree
// list over the editor's model) in which each row has a check box (shown in
// the map), the page's short title to edit and its address; branches expand
// and collapse; rows are dragged onto or between other rows to move pages.
// When it closes after an edit, the map is built again from the tree.
#include "SiteMaps/SitemapTreeModel.h"

#include <giomm/liststore.h>
#include <gtkmm/listview.h>
#include <gtkmm/popover.h>
#include <gtkmm/treelistmodel.h>

#include <functional>

class SitemapTreePopover
{
public:
    // mapRebuilt runs after the map was built again from an edited tree.
    explicit SitemapTreePopover(std::function<void()> mapRebuilt);
    ~SitemapTreePopover();

    SitemapTreePopover(const SitemapTreePopover&) = delete;
    SitemapTreePopover& operator=(const SitemapTreePopover&) = delete;

    void ShowBeside(Gtk::Widget& anchor);
    void Hide() { m_popover.popdown(); }
    Gtk::Popover& GetPopover() { return m_popover; }
    SitemapTreeModel& GetModel() { return m_model; }
    // The rows as listed now (expanded branches included).
    const Glib::RefPtr<Gtk::TreeListModel>& GetRows() const { return m_rows; }
    // The item of a listed row; none past the last.
    SitemapTreeItem* ItemAtRow(guint row) const;

    // What a drag of one row onto another does (also for tests): where is
    // "before", "onto" or "after" the target row.
    enum class DropPosition
    {
        Before,
        Onto,
        After,
    };
    bool DropRow(SitemapTreeItem& dragged, SitemapTreeItem& target, DropPosition where);

private:
    class Row;
    class RowView;
    // Lists the tree again, with each branch expanded as its page says.
    void Reload();
    Glib::RefPtr<Gio::ListModel> ChildrenOf(SitemapTreeItem& item);
    void ExpandRowsAsStored();
    void Closed();

    SitemapTreeModel m_model;
    std::function<void()> m_mapRebuilt;
    Gtk::Popover m_popover;
    Gtk::ListView* m_list = nullptr;
    Glib::RefPtr<Gtk::TreeListModel> m_rows;
    SitemapTreeItem* m_dragged = nullptr;
    bool m_expanding = false;
};
