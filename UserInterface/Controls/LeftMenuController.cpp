#include "Controls/LeftMenuController.h"

#include "Controls/LeftMenuAttachedWindow.h"
#include "Look/UserInterfaceColours.h"
#include "Look/UserInterfaceFonts.h"
#include "Look/WidgetStyle.h"
#include "Text/ScanTexts.h"
#include "Windows/MainAppWindowController.h"

#include <glibmm/main.h>
#include <gtkmm/eventcontrollermotion.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>

namespace
{
constexpr int kLeftMenuWidth = 200;
constexpr unsigned kExplanationDelayMilliseconds = 500;
constexpr float kExplanationDistance = 12;

const char* const kScopeRowNames[] = {"checkEntireSiteCell", "checkFolderCell", "checkPageCell",
                                      "checkPageAndLinksCell"};

Gtk::Box* IconAndTitle(const char* icon, const char* title, int iconSize)
{
    auto* const box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 10);
    auto* const image = Gtk::make_managed<Gtk::Image>();
    image->set_from_icon_name(icon);
    image->set_pixel_size(iconSize);
    auto* const label = Gtk::make_managed<Gtk::Label>(title);
    label->set_xalign(0);
    box->append(*image);
    box->append(*label);
    return box;
}
// The background of the item under the pointer.
Gdk::RGBA HoverColour()
{
    return UserInterfaceColours::IsDarkMode() ? UserInterfaceColours::GetLeftMenuAttachedWindowColour()
                                              : UserInterfaceColours::GetLightGreyLineColour();
}
} // namespace

LeftMenuController::LeftMenuController(MainAppWindowController& main) : m_main(main)
{
    m_view = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
    m_view->set_name("leftMenu");
    m_view->set_size_request(kLeftMenuWidth, -1);
    m_view->set_margin_top(12);

    m_checkButton = Gtk::make_managed<Gtk::Button>();
    m_checkButton->set_name("checkButton");
    m_checkButton->set_child(*IconAndTitle("view-grid-symbolic", "Build Map", 20));
    SetAccessibleLabel(*m_checkButton, "Build Map");
    SetAccessibleDescription(*m_checkButton, kBuildMapExplanation);
    m_checkButton->set_margin_start(16);
    m_checkButton->set_margin_end(16);
    m_checkButton->signal_clicked().connect([this] { m_main.Check(); });
    m_view->append(*m_checkButton);
    AddHover(*m_checkButton, kBuildMapExplanation);

    // The scope rows, indented under the build button; a click on a row only selects it.
    Gtk::CheckButton* group = nullptr;
    for (size_t row = 0; row < std::size(kScopeTitles); ++row)
    {
        auto* const cell = Gtk::make_managed<Gtk::CheckButton>(std::string(kScopeTitles[row]));
        cell->set_name(kScopeRowNames[row]);
        cell->set_margin_start(40);
        SetAccessibleDescription(*cell, kScopeExplanations[row]);
        if (group)
            cell->set_group(*group);
        else
            group = cell;
        m_view->append(*cell);
        m_scopeRows.push_back(cell);
        AddHover(*cell, kScopeExplanations[row]);
    }
    m_scopeRows.front()->set_active(true);

    m_view->append(*Gtk::make_managed<Gtk::Separator>(Gtk::Orientation::HORIZONTAL));
    MakeCommandButton("sitemapStyleButton", "applications-graphics-symbolic", "Map Style",
                      "win.open-sitemap-style-window", "Chooses how the map is drawn.");
    MakeCommandButton("sitemapTreeButton", "view-list-symbolic", "Edit Map", "win.edit-page-tree",
                      "Edits the pages of the map and their order.");
    MakeCommandButton("scanOptionsButton", "emblem-system-symbolic", "Scan Options", "win.choose-rules",
                      "Sets what a scan follows, checks and reports.");
    m_view->append(*Gtk::make_managed<Gtk::Separator>(Gtk::Orientation::HORIZONTAL));
    MakeCommandButton("saveReportButton", "document-save-symbolic", "Save Map", "win.save-changes-or-save-as",
                      "Saves the map and its report.");
    MakeCommandButton("exportReportButton", "document-send-symbolic", "Export Map", "win.save-as",
                      "Saves the map in another format.");
    DefineColours();
}

LeftMenuController::~LeftMenuController()
{
    m_explanationDue.disconnect();
}

Gtk::Button* LeftMenuController::MakeCommandButton(const char* name, const char* icon, const char* title,
                                                   const char* action, const char* explanation)
{
    auto* const button = Gtk::make_managed<Gtk::Button>();
    button->set_name(name);
    button->set_has_frame(false);
    button->set_child(*IconAndTitle(icon, title, 16));
    button->set_action_name(action);
    SetAccessibleLabel(*button, title);
    SetAccessibleDescription(*button, explanation);
    button->set_margin_start(16);
    button->set_margin_end(16);
    m_view->append(*button);
    m_commandButtons.push_back(button);
    AddHover(*button, explanation);
    return button;
}

void LeftMenuController::AddHover(Gtk::Widget& item, std::string explanation)
{
    m_items.push_back(&item);
    auto motion = Gtk::EventControllerMotion::create();
    motion->signal_enter().connect(
        [this, &item, explanation](double, double)
        {
            if (!item.is_sensitive())
                return;
            SetWidgetBackground(item, HoverColour());
            m_hovered = &item;
            m_explanationDue.disconnect();
            m_explanationDue = Glib::signal_timeout().connect(
                [this, &item, explanation]
                {
                    if (m_hovered == &item)
                        m_main.ShowSpeechBubbleWindowWithText(
                            item, explanation, item.get_width(), item.get_height() / 2.0,
                            LeftMenuAttachedWindow::kArrowLeft, kExplanationDistance);
                    return false;
                },
                kExplanationDelayMilliseconds);
        });
    motion->signal_leave().connect(
        [this, &item]
        {
            SetWidgetBackground(item, Gdk::RGBA(0, 0, 0, 0));
            if (m_hovered == &item)
            {
                m_hovered = nullptr;
                m_explanationDue.disconnect();
            }
            m_main.HideSpeechBubbleWindowForAnchor(item);
        });
    item.add_controller(motion);
    // A click hides the explanation.
    if (auto* const button = dynamic_cast<Gtk::Button*>(&item))
        button->signal_clicked().connect(
            [this, &item]
            {
                m_hovered = nullptr;
                m_explanationDue.disconnect();
                m_main.HideSpeechBubbleWindowForAnchor(item);
            },
            false);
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

void LeftMenuController::SelectScopeRow(int row)
{
    if (row >= 0 && row < GetNumberOfScopeRows())
        m_scopeRows[static_cast<size_t>(row)]->set_active(true);
}

void LeftMenuController::KeepScopeRows(int count)
{
    while (GetNumberOfScopeRows() > count && count >= 0)
    {
        Gtk::CheckButton* const last = m_scopeRows.back();
        const bool wasSelected = last->get_active();
        m_scopeRows.pop_back();
        std::erase(m_items, last);
        if (m_hovered == last)
            m_hovered = nullptr;
        m_main.HideSpeechBubbleWindowForAnchor(*last);
        m_view->remove(*last);
        if (wasSelected && !m_scopeRows.empty())
            m_scopeRows.front()->set_active(true);
    }
}

void LeftMenuController::DefineColours()
{
    SetWidgetBackground(*m_view, UserInterfaceColours::GetSidebarBackgroundColour());
    for (Gtk::CheckButton* const cell : m_scopeRows)
        SetWidgetTextColour(*cell, UserInterfaceColours::GetGreyTextColour());
    for (Gtk::Widget* const item : m_items)
        if (item != m_checkButton && !dynamic_cast<Gtk::CheckButton*>(item))
            SetWidgetTextColour(*item, UserInterfaceColours::GetGreyTextColour());
    SetWidgetTextColour(*m_checkButton, UserInterfaceColours::GetGreyTextColour());
}
