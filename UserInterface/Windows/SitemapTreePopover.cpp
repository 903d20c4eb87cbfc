/*
 * Turns the page tree of m_model into a list of reusable row widgets and writes the user's edits
 * back to it. Reload wraps the tree's items in Row objects, a TreeListModel asks ChildrenOf for
 * the branches, and the list binds the results to RowViews, which look their item up through the
 * list row when an event comes. Ticks and titles go from the row to the model, while a move goes
 * through DropRow, which lists the tree anew. Rows refer to items without owning them, so
 * ShowBeside empties the list before it reloads the model.
 */
#include "Windows/SitemapTreePopover.h"

#include "Look/WidgetStyle.h"
#include "Windows/PopoverAnchor.h"

#include <gdkmm/contentprovider.h>
#include <gtkmm/box.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/dragsource.h>
#include <gtkmm/droptarget.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventcontrollerfocus.h>
#include <gtkmm/label.h>
#include <gtkmm/noselection.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/signallistitemfactory.h>
#include <gtkmm/treeexpander.h>

// One listed page.
class SitemapTreePopover::Row : public Glib::Object
{
public:
    static Glib::RefPtr<Row> create(SitemapTreeItem& item)
    {
        return Glib::make_refptr_for_instance(new Row(item));
    }
    SitemapTreeItem& GetItem() const { return m_item; }

private:
    // The item is held by reference: a Row must not be used once the model has dropped its item.
    explicit Row(SitemapTreeItem& item) : Glib::ObjectBase(typeid(Row)), m_item(item) {}
    SitemapTreeItem& m_item;
};

// The widgets of a row: the expander with the check box, the title field
// and the address; what it shows changes as the list reuses it.
class SitemapTreePopover::RowView : public Gtk::TreeExpander
{
public:
    explicit RowView(SitemapTreePopover& owner) : m_owner(owner)
    {
        auto* const box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
        m_visible.set_name("pageVisibleCheckBox");
        SetAccessibleLabel(m_visible, "Show in the map");
        m_title.set_name("pageShortTitleField");
        m_title.set_width_chars(28);
        SetAccessibleLabel(m_title, "Short title");
        m_address.set_xalign(0);
        m_address.set_ellipsize(Pango::EllipsizeMode::MIDDLE);
        m_address.set_hexpand(true);
        box->append(m_visible);
        box->append(m_title);
        box->append(m_address);
        set_child(*box);

        m_visible.signal_toggled().connect(
            [this]
            {
                // Bind's set_active can fire this signal too. By then the view already points to
                // the new item, so the states agree and nothing is written; a real click makes
                // them differ.
                if (SitemapTreeItem* const item = Item(); item && m_visible.get_active() != item->IsVisible())
                    m_owner.m_model.SetVisible(*item, m_visible.get_active());
            });
        m_title.signal_activate().connect([this] { EndEditingShortTitle(); });
        auto focus = Gtk::EventControllerFocus::create();
        focus->signal_leave().connect([this] { EndEditingShortTitle(); });
        m_title.add_controller(focus);

        auto drag = Gtk::DragSource::create();
        drag->set_actions(Gdk::DragAction::MOVE);
        drag->signal_prepare().connect(
            [this](double, double) -> Glib::RefPtr<Gdk::ContentProvider>
            {
                SitemapTreeItem* const item = Item();
                // An empty provider cancels the drag, so an item without a page cannot be moved.
                if (!item || !item->GetPage())
                    return {};
                // The drop reads the moved item from here; the text in the value merely gives the
                // drag a type the drop target accepts.
                m_owner.m_dragged = item;
                Glib::Value<Glib::ustring> value;
                value.init(value.value_type());
                value.set(item->GetShortUrl());
                return Gdk::ContentProvider::create(value);
            },
            false);
        add_controller(drag);
        auto drop = Gtk::DropTarget::create(Glib::Value<Glib::ustring>::value_type(), Gdk::DragAction::MOVE);
        drop->signal_drop().connect(
            [this](const Glib::ValueBase&, double, double y)
            {
                SitemapTreeItem* const target = Item();
                SitemapTreeItem* const dragged = m_owner.m_dragged;
                // Cleared before the checks, so one drag serves one drop at most. A text drop with
                // no noted item is refused.
                m_owner.m_dragged = nullptr;
                if (!target || !dragged)
                    return false;
                const double height = get_height();
                // The outer quarters mean beside the row, the middle half onto it: with a height
                // of 40, y below 10 is before, above 30 is after, and 10 to 30 is onto.
                const DropPosition where = y < height / 4       ? DropPosition::Before
                                           : y > height * 3 / 4 ? DropPosition::After
                                                                : DropPosition::Onto;
                return m_owner.DropRow(*dragged, *target, where);
            },
            false);
        add_controller(drop);
    }

    void Bind(const Glib::RefPtr<Gtk::TreeListRow>& row)
    {
        // Item and the toggled handler find the item through the list row, so it is set first;
        // with the old row still in place, set_active could write the new tick to the wrong item.
        set_list_row(row);
        SitemapTreeItem* const item = Item();
        if (!item)
            return;
        m_visible.set_active(item->IsVisible());
        m_title.set_text(item->GetShortTitle());
        m_address.set_text(item->GetShortUrl());
    }

    void Unbind()
    {
        // The edit must be saved while the list row is still set: afterwards Item finds nothing
        // and the typed title would be lost.
        EndEditingShortTitle();
        set_list_row({});
    }

private:
    SitemapTreeItem* Item() const
    {
        const auto row = std::dynamic_pointer_cast<const Row>(get_item());
        return row ? &row->GetItem() : nullptr;
    }

    void EndEditingShortTitle()
    {
        // Enter, loss of focus and Unbind all end here. Comparing with the stored title keeps a
        // mere visit to the field from reaching the model as an edit.
        SitemapTreeItem* const item = Item();
        if (item && m_title.get_text().raw() != item->GetShortTitle())
            m_owner.m_model.SetShortTitle(*item, m_title.get_text().raw());
    }

    SitemapTreePopover& m_owner;
    // GTK owns the row's widgets with the row: kept as C++ members they were
    // torn down apart from it when the list let a row go, and GTK went on
    // setting the check button's state after its indicator had gone.
    Gtk::CheckButton& m_visible = *Gtk::make_managed<Gtk::CheckButton>();
    Gtk::Entry& m_title = *Gtk::make_managed<Gtk::Entry>();
    Gtk::Label& m_address = *Gtk::make_managed<Gtk::Label>();
};

SitemapTreePopover::SitemapTreePopover(std::function<void()> mapRebuilt) : m_mapRebuilt(std::move(mapRebuilt))
{
    m_popover.set_name("sitemapTreePopover");
    auto factory = Gtk::SignalListItemFactory::create();
    factory->signal_setup().connect([this](const Glib::RefPtr<Gtk::ListItem>& item)
                                    { item->set_child(*Gtk::make_managed<RowView>(*this)); });
    factory->signal_bind().connect(
        [](const Glib::RefPtr<Gtk::ListItem>& item)
        {
            if (auto* const view = dynamic_cast<RowView*>(item->get_child()))
                view->Bind(std::dynamic_pointer_cast<Gtk::TreeListRow>(item->get_item()));
        });
    factory->signal_unbind().connect(
        [](const Glib::RefPtr<Gtk::ListItem>& item)
        {
            if (auto* const view = dynamic_cast<RowView*>(item->get_child()))
                view->Unbind();
        });
    m_list = Gtk::make_managed<Gtk::ListView>(Glib::RefPtr<Gtk::SelectionModel>(), factory);
    m_list->set_name("sitemapTreeOutlineView");
    auto* const scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_size_request(640, 420);
    scroller->set_child(*m_list);
    m_popover.set_child(*scroller);
    m_popover.signal_closed().connect([this] { Closed(); });
}

SitemapTreePopover::~SitemapTreePopover()
{
    m_list->set_model({});
    DetachPopover(m_popover);
}

void SitemapTreePopover::ShowBeside(Gtk::Widget& anchor)
{
    // The rows let go of the old items before the model forgets them.
    m_list->set_model({});
    m_rows.reset();
    m_dragged = nullptr;
    m_model.ReloadTree();
    Reload();
    ShowPopoverBeside(m_popover, anchor);
}

Glib::RefPtr<Gio::ListModel> SitemapTreePopover::ChildrenOf(SitemapTreeItem& item)
{
    const size_t count = m_model.NumberOfChildren(item);
    // No model at all, rather than an empty one, tells the TreeListModel that the row is a leaf
    // and cannot be expanded.
    if (count == 0)
        return {};
    auto children = Gio::ListStore<Row>::create();
    for (size_t i = 0; i < count; ++i)
        if (SitemapTreeItem* const child = m_model.ChildAtIndex(item, i))
            children->append(Row::create(*child));
    return children;
}

void SitemapTreePopover::Reload()
{
    Glib::RefPtr<Gio::ListModel> top = ChildrenOf(*m_model.GetRootItem());
    if (!top)
        top = Gio::ListStore<Row>::create();
    // The first false keeps TreeListRow objects as the list's items, which Bind casts to; the
    // second leaves branches closed until ExpandRowsAsStored opens them.
    m_rows = Gtk::TreeListModel::create(
        top,
        [this](const Glib::RefPtr<Glib::ObjectBase>& object) -> Glib::RefPtr<Gio::ListModel>
        {
            const auto row = std::dynamic_pointer_cast<Row>(object);
            return row ? ChildrenOf(row->GetItem()) : Glib::RefPtr<Gio::ListModel>();
        },
        false, false);
    m_list->set_model(Gtk::NoSelection::create(m_rows));
    ExpandRowsAsStored();
    m_rows->signal_items_changed().connect(
        [this](guint, guint, guint)
        {
            // A branch opened or closed by the user: its page remembers it.
            if (m_expanding)
                return;
            // All listed rows are compared because the signal's range covers the rows that came or
            // went, not the branch row that was toggled.
            for (guint i = 0; i < m_rows->get_n_items(); ++i)
                if (const auto row = m_rows->get_row(i))
                    if (const auto item = std::dynamic_pointer_cast<Row>(row->get_item());
                        item && row->is_expandable() && row->get_expanded() != item->GetItem().IsExpanded())
                        item->GetItem().SetExpanded(row->get_expanded());
        });
}

// Parents are listed before their children, so one pass is enough: if A and its child B are both
// stored open, row 0 opens A, B appears as row 1 and is opened next.
void SitemapTreePopover::ExpandRowsAsStored()
{
    // Restoring must not be taken for the user's own toggling: midway, branches not yet reached
    // are still closed and would be stored as such. The handler in Reload returns while this is
    // set.
    m_expanding = true;
    // Expanding adds rows: the count is read again for each row.
    for (guint i = 0; i < m_rows->get_n_items(); ++i)
        if (const auto row = m_rows->get_row(i))
            if (const auto item = std::dynamic_pointer_cast<Row>(row->get_item());
                item && row->is_expandable() && row->get_expanded() != item->GetItem().IsExpanded())
                row->set_expanded(item->GetItem().IsExpanded());
    m_expanding = false;
}

SitemapTreeItem* SitemapTreePopover::ItemAtRow(guint index) const
{
    if (!m_rows)
        return nullptr;
    const auto row = m_rows->get_row(index);
    const auto item = row ? std::dynamic_pointer_cast<Row>(row->get_item()) : nullptr;
    return item ? &item->GetItem() : nullptr;
}

bool SitemapTreePopover::DropRow(SitemapTreeItem& dragged, SitemapTreeItem& target, DropPosition where)
{
    SitemapTreeItem* parent = &target;
    long index = SitemapTreeModel::kOntoItem;
    if (where != DropPosition::Onto)
    {
        // Beside the target means into its parent: for a third child, at index 2, before gives 2
        // and after gives 3. A target without a parent has no place beside it, so the drop is
        // refused.
        parent = m_model.ParentItem(target);
        const auto place = parent ? m_model.IndexOfChild(*parent, target) : std::nullopt;
        if (!place)
            return false;
        index = static_cast<long>(*place) + (where == DropPosition::After ? 1 : 0);
    }
    // AcceptDrop receives the parent and index from ValidateDrop's result, not the ones worked out
    // above.
    const auto drop = m_model.ValidateDrop(dragged, parent, index);
    if (!drop || !m_model.AcceptDrop(dragged, drop->parent, drop->index))
        return false;
    // The listed stores hold the children in their former order, so they are built again to show
    // the move.
    Reload();
    return true;
}

void SitemapTreePopover::Closed()
{
    if (!m_model.IsChanged())
        return;
    // Cleared before the rebuild, so closing again without a new edit does not build the map
    // twice.
    m_model.SetChanged(false);
    if (SitemapTreeModel::RegenerateMap() && m_mapRebuilt)
        m_mapRebuilt();
}
