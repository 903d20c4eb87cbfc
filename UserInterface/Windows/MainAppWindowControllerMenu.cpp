// The main window's side of the main menu: its own map actions, the enabling
// of every command the menu shows, and the changes of map style, title
// format and graph kind with the ticking of the current choices.
#include "App/AppDelegate.h"
#include "Maps/MapStyle.h"
#include "Maps/SiteMap.h"
#include "Menus/MainMenuActions.h"
#include "Menus/SitemapStyleTable.h"
#include "Platform/AppHost.h"
#include "Settings/PrefsStore.h"
#include "SiteMaps/SitemapStyleChanger.h"
#include "Text/StringConversionMethods.h"
#include "Windows/ExportToMenu.h"
#include "Windows/MainAppWindowController.h"
#include "Windows/MainMenu.h"
#include "Windows/SitemapStylePopover.h"
#include "Windows/SitemapTreePopover.h"
#include "Windows/WindowManager.h"

#include <giomm/simpleaction.h>
#include <glibmm/convert.h>
#include <glibmm/main.h>

namespace
{
// The engine's host state changes on its own threads without telling the
// window, so the menu looks again this often besides the changes it hears of.
constexpr unsigned kMenuRefreshMilliseconds = 250;

// Menu items name an action with its group in front, while the action map wants the bare name.
// Everything up to the first dot is cut: "win.close" gives "close". Without a dot, find returns
// npos, adding 1 wraps to 0, and the whole text is kept.
std::string ActionName(std::string_view detailed)
{
    return std::string(detailed.substr(detailed.find('.') + 1));
}

// A modal window that exists but is hidden does not count, so a window's visibility changes the
// answer as much as its creation does.
bool SomeModalWindowIsShown()
{
    for (const Gtk::Window* const window : Gtk::Window::list_toplevels())
        if (window->get_modal() && window->get_visible())
            return true;
    return false;
}
} // namespace

// Adds the map and window actions to m_actions and connects everything that makes the menu look at
// its state again. The window, the action group and the menu button must already exist.
void MainAppWindowController::AddMainMenuActions()
{
    using namespace MainMenuAction;
    const CMapStyle* const style = SitemapStyleChanger::GetCurrentlySelectedSitemapStyle();
    const int32_t number = style ? style->GetStyleNumber() : 0;
    const auto titleFormat = static_cast<int32_t>(style ? style->titleStyle.m_value : 0);

    // The state of a radio action is its ticked choice. Because a handler is connected to
    // activate, GIO does not change the state by itself; the tick moves when set_state is called
    // after the change was tried.
    auto styleAction = Gio::SimpleAction::create_radio_integer(ActionName(kChangeSitemapStyleTo), number);
    styleAction->signal_activate().connect(
        [this](const Glib::VariantBase& value)
        { ChangeSitemapStyleTo(Glib::VariantBase::cast_dynamic<Glib::Variant<int32_t>>(value).get()); });
    m_actions->add_action(styleAction);

    auto formatAction =
        Gio::SimpleAction::create_radio_integer(ActionName(kChangeSitemapTitleFormatTo), titleFormat);
    formatAction->signal_activate().connect(
        [this](const Glib::VariantBase& value) {
            ChangeSitemapTitleFormatTo(Glib::VariantBase::cast_dynamic<Glib::Variant<int32_t>>(value).get());
        });
    m_actions->add_action(formatAction);

    // One string carries both the graph kind and the column, so all the graph items can share a
    // single radio action.
    auto dataAction = Gio::SimpleAction::create_radio_string(ActionName(kChangeSitemapDataStyle),
                                                             MakeDataStyleTarget(kGraphKindNone, 0));
    dataAction->signal_activate().connect(
        [this](const Glib::VariantBase& value)
        {
            const auto target = Glib::VariantBase::cast_dynamic<Glib::Variant<Glib::ustring>>(value).get();
            // A target that cannot be parsed is ignored and leaves the map as it is.
            if (const auto choice = ParseDataStyleTarget(target.raw()))
                ChangeSitemapDataStyle(choice->first, choice->second);
        });
    m_actions->add_action(dataAction);

    m_actions->add_action(ActionName(kEditPageTree), [this] { OpenSitemapTreeWindow(*m_mainMenuButton); });
    // Importing map data is the open command's, enabled only with a map.
    m_actions->add_action(ActionName(kImportMapData),
                          [this]
                          {
                              m_actions->activate_action(
                                  ActionName(kOpenExistingFile),
                                  Glib::Variant<Glib::ustring>::create("import-map-data"));
                          });
    m_actions->add_action(ActionName(kFullScreen),
                          [this]
                          {
                              // The window system carries out the switch later, so the menu is not
                              // updated here but by the watch on the fullscreened property.
                              if (m_window->is_fullscreen())
                                  m_window->unfullscreen();
                              else
                                  m_window->fullscreen();
                          });
    m_actions->add_action(ActionName(kCloseWindow), [this] { m_window->close(); });

    m_window->property_fullscreened().signal_changed().connect([this] { UpdateMainMenu(); });
    m_window->property_is_active().signal_changed().connect([this] { UpdateMainMenu(); });
    // A window shown or hidden may be a modal one. A new window joins the
    // list from inside its own construction, before gtkmm has tied it to its
    // C++ object: looking at it then would make it a second wrapper, so the
    // windows are looked at once the main loop is back.
    m_toplevels = Gtk::Window::get_toplevels();
    m_toplevelsChanged = m_toplevels->signal_items_changed().connect(
        [this](guint, guint, guint)
        {
            // Several windows may come and go before the main loop is idle; one pending pass
            // serves them all.
            if (m_toplevelsIdle.connected())
                return;
            m_toplevelsIdle = Glib::signal_idle().connect(
                [this]
                {
                    WatchToplevelWindows();
                    UpdateMainMenu();
                    // Returning false removes the idle source, so connected() turns false and the
                    // next change can schedule a new pass.
                    return false;
                });
        });
    // Windows that are already open cause no list change, so they are watched from here.
    WatchToplevelWindows();
    // GTK calls this each time the menu is about to open, so its columns, ticks and enabling are
    // fresh when it appears.
    m_mainMenuButton->set_create_popup_func(
        [this]
        {
            ConfigureGraphDataMenu();
            SelectButtonAndMenuItemsForSelectedSitemapStyleAndTitleFormat();
            UpdateMainMenu();
        });
    m_menuRefresh = Glib::signal_timeout().connect(
        [this]
        {
            UpdateMainMenu();
            // Returning true keeps the timer running. UpdateMainMenu is thus called about four
            // times a second and has to stay cheap and repeatable.
            return true;
        },
        kMenuRefreshMilliseconds);
}

void MainAppWindowController::WatchToplevelWindows()
{
    // The old watches go first; otherwise a window that stays open would gain one more handler at
    // every pass, and each change of its visibility would update the menu several times.
    for (sigc::connection& watch : m_toplevelWatches)
        watch.disconnect();
    m_toplevelWatches.clear();
    // List items that are not wrapped as a Gtk::Window are skipped.
    for (guint i = 0; i < m_toplevels->get_n_items(); ++i)
        if (auto* const window = dynamic_cast<Gtk::Window*>(m_toplevels->get_object(i).get()))
            m_toplevelWatches.push_back(
                window->property_visible().signal_changed().connect([this] { UpdateMainMenu(); }));
}

void MainAppWindowController::UpdateMainMenu()
{
    // Timers and signals may call this while the window is only partly set up, so it does nothing
    // until the menu, the actions and the web view are all there.
    if (!m_mainMenu || !m_actions || !m_webView)
        return;
    WebKitWebView* const view = m_webView->GetWebKitView();
    // All the conditions are gathered into one snapshot first, so every command is judged by the
    // same state.
    MainMenuSituation situation;
    situation.modalWindowShown = SomeModalWindowIsShown();
    situation.hostState = AppGetState();
    // These two are constant because this code runs inside a main window's controller.
    situation.mainWindowExists = true;
    situation.windowManagerExists = true;
    situation.currentMapExists = CSiteMap::GetCurrentMap() != nullptr;
    situation.graphDataAvailable = SitemapStyleChanger::GetGraphDataColumns().has_value();
    situation.webViewCanGoBack = webkit_web_view_can_go_back(view);
    situation.webViewCanGoForward = webkit_web_view_can_go_forward(view);
    situation.webViewIsLoading = webkit_web_view_is_loading(view);
    situation.fullScreen = m_window->is_fullscreen();
    m_mainMenu->SetFullScreen(situation.fullScreen);
    // The export formats the current map offers; the submenu is filled again
    // only when they change, so that an open menu stays as it is.
    std::string exportTitles;
    // The visible titles joined by line ends serve as a fingerprint of the submenu: "A" and "B"
    // give "A\nB\n". The separator keeps "AB", "C" apart from "A", "BC".
    for (const ExportFormatMenuItem& item : UpdateExportMenu())
        if (item.IsVisible())
            exportTitles += item.GetTitle() + "\n";
    if (exportTitles != m_exportToMenuTitles)
    {
        // The fingerprint is stored with the refill, so the next timer pass finds no difference
        // and leaves the submenu alone.
        m_exportToMenuTitles = exportTitles;
        ExportToMenu::FillExportToMenu(m_mainMenu->GetExportToMenu(), UpdateExportMenu());
    }
    m_mainMenu->ApplyEnabling(situation, *m_actions,
                              *GetApplicationWindowManager().GetAppDelegate().GetApplication());
}

void MainAppWindowController::ChangeSitemapStyleTo(int32_t number)
{
    // The page is loaded again only if the changer reports success. The ticks are set in both
    // cases, so after a refusal they still show the style really selected.
    if (SitemapStyleChanger::ChangeSitemapStyleTo(number))
        MapRenderedAgain();
    SelectButtonAndMenuItemsForSelectedSitemapStyleAndTitleFormat();
}

void MainAppWindowController::ChangeSitemapTitleFormatTo(int64_t format)
{
    if (SitemapStyleChanger::ChangeSitemapTitleFormatTo(format))
        MapRenderedAgain();
    SelectButtonAndMenuItemsForSelectedSitemapStyleAndTitleFormat();
}

void MainAppWindowController::ChangeSitemapDataStyle(int32_t kind, int64_t column)
{
    if (SitemapStyleChanger::ChangeSitemapDataStyle(kind, column))
        MapRenderedAgain();
    // The graph kinds have their own menu part, so this refreshes the columns and their tick
    // instead of the style and title ticks.
    ConfigureGraphDataMenu();
}

void MainAppWindowController::MapRenderedAgain()
{
    // The map's temporary document is the working document, not saved yet,
    // and the web view shows it.
    SetHasUnsavedChanges(true);
    if (const CSiteMap* const map = CSiteMap::GetCurrentMap(); map && !map->GetHtmlPath().empty())
        LoadURL(Glib::filename_to_uri(StringConversionMethods::ConvertOsStringToString(map->GetHtmlPath())));
    UpdateMainMenu();
}

void MainAppWindowController::SelectButtonAndMenuItemsForSelectedSitemapStyleAndTitleFormat()
{
    const CMapStyle* const style = SitemapStyleChanger::GetCurrentlySelectedSitemapStyle();
    // A number no item has ticks nothing.
    constexpr int32_t kNoChoice = -1;
    const int32_t number = style ? style->GetStyleNumber() : kNoChoice;
    const int64_t format = style ? style->titleStyle.m_value : kNoChoice;
    // The popover is created on first use, so it may not exist yet; when it does, it follows the
    // same number as the menu.
    if (m_sitemapStylePopover)
        m_sitemapStylePopover->SelectStyle(number);
    if (!m_actions)
        return;
    // set_state belongs to SimpleAction, hence the cast from the looked-up action. It does not
    // emit activate, so ticking an item here does not start another style change.
    if (auto action = std::dynamic_pointer_cast<Gio::SimpleAction>(
            m_actions->lookup_action(ActionName(MainMenuAction::kChangeSitemapStyleTo))))
        action->set_state(Glib::Variant<int32_t>::create(number));
    // Formats 0 to 4 can be ticked; 7, for example, becomes -1. The range is tested on the 64-bit
    // value before narrowing, since 4294967296 would otherwise shrink to 0 and tick the first
    // format.
    if (auto action = std::dynamic_pointer_cast<Gio::SimpleAction>(
            m_actions->lookup_action(ActionName(MainMenuAction::kChangeSitemapTitleFormatTo))))
        action->set_state(Glib::Variant<int32_t>::create(
            format >= 0 && format <= 4 ? static_cast<int32_t>(format) : kNoChoice));
}

// Rebuilds the column items and then sets the tick from the style of the current map, not from the
// style selected in the menu. It uses m_mainMenu and m_actions directly, so both must be set
// before it is called.
void MainAppWindowController::ConfigureGraphDataMenu()
{
    const auto columns = SitemapStyleChanger::GetGraphDataColumns();
    std::vector<std::string> titles;
    // Without graph data the list stays empty, which also removes the columns of an earlier map.
    if (columns)
        titles.assign(columns->begin(), columns->end());
    m_mainMenu->SetGraphDataColumns(titles);
    // The kind and column of the current map tick their item; none ticks nothing.
    const CMapStyle* const style = SitemapStyleChanger::GetSitemapStyleOfCurrentMap();
    std::string target = "none";
    if (style && columns)
    {
        const auto kind = static_cast<int32_t>(style->dataStyle.m_value);
        // Only the thermometer and wedge kinds depend on a column. For other kinds a stored column
        // such as 3 is replaced by 0, so the target does not vary with a leftover value.
        const int64_t column =
            kind == kGraphKindThermometer || kind == kGraphKindWedge ? style->dataColumn.m_value : 0;
        target = MakeDataStyleTarget(kind, column);
    }
    if (auto action = std::dynamic_pointer_cast<Gio::SimpleAction>(
            m_actions->lookup_action(ActionName(MainMenuAction::kChangeSitemapDataStyle))))
        action->set_state(Glib::Variant<Glib::ustring>::create(target));
    // The enabling is applied last, when the new column items are in place.
    UpdateMainMenu();
}

void MainAppWindowController::OpenSitemapStyleWindow(Gtk::Widget& sender)
{
    if (SomeModalWindowIsShown())
        return;
    // The popover is built once and kept for later calls. A style picked in it takes the same path
    // as one picked in the menu, so the reload and the ticks follow alike.
    if (!m_sitemapStylePopover)
        m_sitemapStylePopover = std::make_unique<SitemapStylePopover>(
            StringConversionMethods::ConvertOsStringToString(GetResourcesFolder()) + "Graphics/MapStyles/",
            [this](int32_t number) { ChangeSitemapStyleTo(number); },
            [this] { SelectButtonAndMenuItemsForSelectedSitemapStyleAndTitleFormat(); });
    m_sitemapStylePopover->ShowBeside(sender);
}

void MainAppWindowController::OpenSitemapTreeWindow(Gtk::Widget& sender)
{
    // Besides the check for modal windows, the tree needs a current map to show.
    if (SomeModalWindowIsShown() || !CSiteMap::GetCurrentMap())
        return;
    // Changes made in the tree come back through MapRenderedAgain, which marks the map as unsaved
    // and loads its page again.
    if (!m_sitemapTreePopover)
        m_sitemapTreePopover = std::make_unique<SitemapTreePopover>([this] { MapRenderedAgain(); });
    m_sitemapTreePopover->ShowBeside(sender);
}
