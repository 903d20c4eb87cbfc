/*
 * Builds the left menu and ties its items to the main window. Construction makes the panel first,
 * since the items take a reference to it, then the build button, the scope rows, the guide over
 * them and the command buttons. Each button or row passes through AddHover, which lights it and
 * shows its explanation after a delay. The scope rows form one radio group, whose selection drives
 * the guide and is what the scope methods read.
 */
#include "Controls/LeftMenuController.h"

#include "Controls/IndentationView.h"
#include "Controls/LeftMenuAttachedWindow.h"
#include "Controls/LeftMenuButton.h"
#include "Controls/LeftMenuCheckButton.h"
#include "Controls/LeftMenuRadioGroupCell.h"
#include "Look/WidgetStyle.h"
#include "Text/ScanTexts.h"
#include "Windows/MainAppWindowController.h"

#include <glibmm/main.h>
#include <gtkmm/eventcontrollermotion.h>
#include <gtkmm/popover.h>

namespace
{
constexpr unsigned kExplanationDelayMilliseconds = 500;
constexpr float kExplanationDistance = 12;

// Paired by index with the scope titles, so a title added there needs a name here too.
const char* const kScopeRowNames[] = {"checkEntireSiteCell", "checkFolderCell", "checkPageCell",
                                      "checkPageAndLinksCell"};
} // namespace

LeftMenuController::LeftMenuController(MainAppWindowController& main) : m_main(main)
{
    using LeftMenuLayout::CommandGlyph;
    m_view = Gtk::make_managed<LeftMenu>();

    m_checkButton = Gtk::make_managed<LeftMenuCheckButton>(*m_view, "Build Map");
    m_checkButton->set_name("checkButton");
    SetAccessibleDescription(*m_checkButton, kBuildMapExplanation);
    m_view->Place(*m_checkButton, LeftMenuLayout::GetCheckButtonFrame());
    AddHover(*m_checkButton, kBuildMapExplanation);
    // After the hover's own click handler: the explanation under the pointer
    // goes first, so that the address hint a refused scan shows can take its
    // place.
    m_checkButton->signal_clicked().connect([this] { m_main.Check(); });

    // The scope rows under the build button; a click on a row only selects it.
    LeftMenuRadioGroupCell* group = nullptr;
    // The first row founds the group and the later ones join it, so that selecting one deselects
    // the others.
    for (size_t row = 0; row < std::size(kScopeTitles); ++row)
    {
        auto* const cell = Gtk::make_managed<LeftMenuRadioGroupCell>(*m_view, std::string(kScopeTitles[row]));
        cell->set_name(kScopeRowNames[row]);
        SetAccessibleDescription(*cell, kScopeExplanations[row]);
        if (group)
            cell->set_group(*group);
        else
            group = cell;
        m_view->Place(*cell, LeftMenuLayout::GetScopeRowFrame(static_cast<int>(row)));
        m_scopeRows.push_back(cell);
        AddHover(*cell, kScopeExplanations[row]);
    }
    // The guide lies over the rows' lit backgrounds and follows the selection.
    m_indentationView = Gtk::make_managed<IndentationView>();
    m_view->Place(*m_indentationView, LeftMenuLayout::GetIndentationFrame());
    // A change of selection can toggle two rows, so the handler asks for the current selection
    // instead of relying on the row that fired. With none active it passes -1, which lights
    // nothing.
    for (LeftMenuRadioGroupCell* const cell : m_scopeRows)
        cell->signal_toggled().connect([this]
                                       { m_indentationView->SelectRow(GetSelectedScopeRow().value_or(-1)); });
    // Comes after the handlers are connected, so this first selection also lights the guide.
    m_scopeRows.front()->set_active(true);

    // "Map Style" and "Edit Map" open their popovers beside themselves;
    // "Edit Map" is enabled with its action, while a map is shown.
    LeftMenuButton* const style = MakeCommandButton(0, "sitemapStyleButton", CommandGlyph::MapStyle,
                                                    "Map Style", "Chooses how the map is drawn.");
    style->SetClickHandler(
        [this, style]
        {
            m_main.OpenSitemapStyleWindow(*style);
            // The popover must already be open, because the search looks for a visible one among
            // the button's children.
            HoldLitWhileItsPopoverIsOpen(*style);
        });
    LeftMenuButton* const tree = MakeCommandButton(1, "sitemapTreeButton", CommandGlyph::MapTree, "Edit Map",
                                                   "Edits the pages of the map and their order.");
    tree->set_action_name("win.edit-page-tree");
    tree->SetClickHandler([this, tree] { m_main.OpenSitemapTreeWindow(*tree); });
    MakeCommandButton(2, "scanOptionsButton", CommandGlyph::ScanOptions, "Scan Options",
                      "Sets what a scan follows, checks and reports.")
        ->set_action_name("win.choose-rules");
    MakeCommandButton(3, "saveReportButton", CommandGlyph::Save, "Save Map", "Saves the map and its report.")
        ->set_action_name("win.save-changes-or-save-as");
    MakeCommandButton(4, "exportReportButton", CommandGlyph::Export, "Export Map",
                      "Saves the map in another format.")
        ->set_action_name("win.save-as");
}

LeftMenuController::~LeftMenuController()
{
    // Both callbacks capture pointers or references to the menu's parts, so they must not run once
    // the controller is gone.
    m_explanationDue.disconnect();
    m_popoverClosed.disconnect();
}

Gtk::Button& LeftMenuController::GetCheckButton()
{
    return *m_checkButton;
}

// The index sets the place in the panel. The returned button belongs to the panel; the caller adds
// its action or click handler.
LeftMenuButton* LeftMenuController::MakeCommandButton(int index, const char* name,
                                                      LeftMenuLayout::CommandGlyph glyph, const char* title,
                                                      const char* explanation)
{
    auto* const button = Gtk::make_managed<LeftMenuButton>(*m_view, title, glyph);
    button->set_name(name);
    SetAccessibleDescription(*button, explanation);
    m_view->Place(*button, LeftMenuLayout::GetCommandButtonFrame(index));
    m_commandButtons.push_back(button);
    AddHover(*button, explanation);
    return button;
}

// The callbacks keep references to the item and its widget, and m_items keeps its address, so an
// item taken away must also leave m_items.
void LeftMenuController::AddHover(LeftMenuItem& item, std::string explanation)
{
    m_items.push_back(&item);
    Gtk::Widget& widget = item.GetItemWidget();
    auto motion = Gtk::EventControllerMotion::create();
    motion->signal_enter().connect(
        [this, &item, &widget, explanation](double, double)
        {
            // A disabled item neither lights up nor starts the delay.
            if (!widget.is_sensitive())
                return;
            item.SetHovered(true);
            m_hovered = &widget;
            // One timer serves all items, so entering an item cancels the explanation still due
            // for the previous one.
            m_explanationDue.disconnect();
            m_explanationDue = Glib::signal_timeout().connect(
                [this, &widget, explanation]
                {
                    // The point is the middle of the widget's right edge, in its own coordinates:
                    // a widget 200 by 35 gives (200, 17.5). The bubble then stands to the right of
                    // it.
                    if (m_hovered == &widget)
                        m_main.ShowSpeechBubbleWindowWithText(
                            widget, explanation, widget.get_width(), widget.get_height() / 2.0,
                            LeftMenuAttachedWindow::kArrowLeft, kExplanationDistance);
                    // Returning false ends the timeout after one run.
                    return false;
                },
                kExplanationDelayMilliseconds);
        });
    motion->signal_leave().connect(
        [this, &item, &widget]
        {
            item.SetHovered(false);
            // Should the next item be entered before this one is left, m_hovered already names the
            // next, and its pending explanation must survive.
            if (m_hovered == &widget)
            {
                m_hovered = nullptr;
                m_explanationDue.disconnect();
            }
            m_main.HideSpeechBubbleWindowForAnchor(widget);
        });
    widget.add_controller(motion);
    // A click hides the explanation.
    if (auto* const button = dynamic_cast<Gtk::Button*>(&widget))
        button->signal_clicked().connect(
            [this, &widget]
            {
                m_hovered = nullptr;
                m_explanationDue.disconnect();
                m_main.HideSpeechBubbleWindowForAnchor(widget);
            },
            false);
}

// Does nothing when no child popover is visible, so a click that opened none leaves the button's
// lighting alone.
void LeftMenuController::HoldLitWhileItsPopoverIsOpen(LeftMenuButton& button)
{
    for (Gtk::Widget* child = button.get_first_child(); child; child = child->get_next_sibling())
        if (auto* const popover = dynamic_cast<Gtk::Popover*>(child); popover && popover->get_visible())
        {
            button.KeepButtonAlwaysHighlighted(true);
            // Drops the handler of the earlier opening, so that repeated clicks do not pile up
            // handlers on one popover.
            m_popoverClosed.disconnect();
            m_popoverClosed =
                popover->signal_closed().connect([&button] { button.KeepButtonAlwaysHighlighted(false); });
        }
}

std::optional<int> LeftMenuController::GetSelectedScopeRow() const
{
    for (size_t row = 0; row < m_scopeRows.size(); ++row)
        if (m_scopeRows[row]->get_active())
            return static_cast<int>(row);
    return std::nullopt;
}

std::optional<std::string> LeftMenuController::GetSelectedScopeTitle() const
{
    const std::optional<int> row = GetSelectedScopeRow();
    if (!row)
        return std::nullopt;
    return m_scopeRows[static_cast<size_t>(*row)]->get_label();
}

// A row outside the range is ignored: with four rows, 0 to 3 are accepted. Activating a row also
// updates the guide, through its toggled handler.
void LeftMenuController::SelectScopeRow(int row)
{
    if (row >= 0 && row < GetNumberOfScopeRows())
        m_scopeRows[static_cast<size_t>(row)]->set_active(true);
}

// Removes rows from the end: with four rows, a count of 2 takes away row 3 and then row 2. A
// negative count removes nothing, and 0 leaves no row and so no selection.
void LeftMenuController::KeepScopeRows(int count)
{
    while (GetNumberOfScopeRows() > count && count >= 0)
    {
        LeftMenuRadioGroupCell* const last = m_scopeRows.back();
        // Read before the removal, since the row may be destroyed with it.
        const bool wasSelected = last->get_active();
        m_scopeRows.pop_back();
        // DefineColours follows the pointers in m_items, so the row has to leave the list before
        // its widget goes.
        std::erase(m_items, last);
        // With m_hovered cleared, an explanation still due for this row finds no match and shows
        // nothing.
        if (m_hovered == last)
            m_hovered = nullptr;
        // The bubble is found by its anchor, so it is hidden while the row still exists.
        m_main.HideSpeechBubbleWindowForAnchor(*last);
        m_view->remove(*last);
        // Moves the selection to the first row, so that a scope stays chosen while there are rows.
        if (wasSelected && !m_scopeRows.empty())
            m_scopeRows.front()->set_active(true);
    }
}

// Queues redraws of the panel, the items and the guide. The panel's separator colours are not
// among those renewed, as its constructor fixed them.
void LeftMenuController::DefineColours()
{
    // Every part takes its colours when it draws.
    m_view->queue_draw();
    for (LeftMenuItem* const item : m_items)
        item->GetItemWidget().queue_draw();
    m_indentationView->queue_draw();
}
