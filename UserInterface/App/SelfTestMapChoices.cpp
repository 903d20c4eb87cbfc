// The self-test of the map's choices: a scan of the loopback site of the
// test's run gives a map; every installed style, every title format and
// every graph kind re-renders it through the main menu's actions (pictures
// of each page), the style popover and the page-tree editor are shown and
// used, the menu's enabling follows a modal window, and the menu's scan
// schedule item opens the schedules window.
#include "App/AppDelegate.h"
#include "App/SelfTest.h"
#include "Controls/MainAppWindowWebView.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Host/AppScan.h"
#include "Maps/MapStyle.h"
#include "Maps/SiteMap.h"
#include "Menus/SitemapStyleTable.h"
#include "Platform/AppHost.h"
#include "SiteMaps/SitemapTreeModel.h"
#include "Text/StringConversionMethods.h"
#include "Windows/MainAppWindowController.h"
#include "Windows/MainMenu.h"
#include "Windows/SitemapStylePopover.h"
#include "Windows/SitemapTreePopover.h"
#include "Windows/WindowManager.h"

#include <giomm/simpleaction.h>
#include <glibmm/convert.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace
{
// Reads the current map's page from its file on disk, not from the web view, so a search in the
// result sees the markup as it was written. The result is empty when there is no current map and
// also when the file cannot be opened. A text missing from it therefore proves little by itself,
// which is why the step after hiding a page asks for a shown map as well.
std::string MapPageText()
{
    const CSiteMap* const map = CSiteMap::GetCurrentMap();
    if (!map)
        return {};
    std::ifstream file(StringConversionMethods::ConvertOsStringToString(map->GetHtmlPath()),
                       std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Turns a title into the tail of a picture's name by keeping letters and digits and lowering their
// case: "Table of Contents" gives "tableofcontents". Titles that differ just in case, spaces or
// punctuation give the same name, so two such entries in one table would share a picture name.
std::string FileName(const std::string& title)
{
    std::string name;
    // The casts to unsigned char are required: isalnum and tolower are undefined for negative
    // values other than EOF, and a byte of a non-ASCII character can be negative in a plain char.
    for (const char c : title)
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}
} // namespace

// Lays out the steps in an order they depend on: the scan provides the map that the later steps
// redraw, the imported data has to be there before the graph kinds, and the popover's checks count
// on the style chosen before them. The lambdas capture by value, so none of them refers to a local
// variable of this method.
void SelfTest::BuildMapChoices()
{
    // An unset variable must not reach std::string as a null pointer; it leaves the start address
    // as just "/a.html".
    const char* const server = std::getenv("QUORV_SELF_TEST_SERVER");
    const std::string start = std::string(server ? server : "") + "/a.html";
    // Looks the controller up at each call, so a step works with the window the manager holds at
    // that moment.
    const auto main = [this] { return m_delegate.GetWindowManager()->GetMainApplicationWindowController(); };
    // Gives an empty pointer for an unknown name or an action of another class. The first check
    // tests "edit-page-tree" for this before reading its state.
    const auto action = [main](const char* name)
    { return std::dynamic_pointer_cast<Gio::SimpleAction>(main()->GetActions().lookup_action(name)); };
    // The map the web view shows, loaded.
    const auto shown = [main]
    {
        const CSiteMap* const map = CSiteMap::GetCurrentMap();
        WebKitWebView* const view = main()->GetWebView()->GetWebKitView();
        const char* const uri = webkit_web_view_get_uri(view);
        return map && uri && !webkit_web_view_is_loading(view) &&
               uri == Glib::filename_to_uri(
                          StringConversionMethods::ConvertOsStringToString(map->GetHtmlPath()));
    };

    AcceptAgreementIfShown();
    WaitShown("MainAppWindow");
    // Has to run before the scan, since "edit-page-tree" is expected to turn on as soon as there
    // is a map.
    Check("no map yet: the map commands are off, the style can still be chosen",
          [action]
          {
              return action("edit-page-tree") && !action("edit-page-tree")->get_enabled() &&
                     action("change-sitemap-style-to")->get_enabled();
          });
    Do("scan " + start, [start] { AppStartScan(start, "Entire Site", nullptr); });
    // Waits for the home site as well as the map, because later steps go through both pointers
    // without testing them again.
    Add("the scan's map",
        [] { return AppGetState() == kHostIdle && CSiteMap::GetCurrentMap() && g_theWeb.GetHomeSite(); });
    Check("with a map the map commands are on",
          [main, action]
          {
              // The enabled flags are refreshed here so that the check reads them for the present
              // state; the modal window's checks below do the same.
              main()->UpdateMainMenu();
              return action("edit-page-tree")->get_enabled();
          });

    // Every installed style from the menu, ticked.
    for (const SitemapStyleEntry& style : kSitemapStyles)
    {
        // A table entry that is not valid here gets no steps at all, so it neither fails the test
        // nor leaves a picture.
        if (!CMapStyle::IsValidStyleNumber(style.number))
            continue;
        const int32_t number = style.number;
        Do(std::string("menu: map style ") + style.title,
           [main, number] {
               // The variant's type has to match the action's parameter type: a 32-bit integer for
               // styles and title formats, a string for the graph data below.
               main()->GetActions().activate_action("change-sitemap-style-to",
                                                    Glib::Variant<int32_t>::create(number));
           });
        Add(std::string("the map drawn as ") + style.title,
            [shown, action, number]
            {
                // The menu's tick comes from the action's state, which is separate from the map's
                // own style number. Both must equal the number asked for, so a redraw without the
                // tick, or a tick without the redraw, does not pass.
                int32_t ticked = -1;
                action("change-sitemap-style-to")->get_state(ticked);
                return shown() && CSiteMap::GetCurrentMap()->GetStyle()->GetStyleNumber() == number &&
                       ticked == number;
            });
        PageScreenshot("map-style-" + FileName(style.title));
    }

    // Every title format, in the buttons style.
    Do("menu: map style Buttons",
       [main] {
           // The loop above leaves the last valid style in force. Going back to number 0 gives the
           // title pictures one common style, and the popover's check further down expects this
           // style to be still current.
           main()->GetActions().activate_action("change-sitemap-style-to", Glib::Variant<int32_t>::create(0));
       });
    for (const SitemapChoiceEntry& format : kSitemapTitleFormats)
    {
        const int32_t number = format.number;
        Do(std::string("menu: title format ") + format.title,
           [main, number]
           {
               main()->GetActions().activate_action("change-sitemap-title-format-to",
                                                    Glib::Variant<int32_t>::create(number));
           });
        Add(std::string("the map titled by ") + format.title, [shown, number]
            { return shown() && CSiteMap::GetCurrentMap()->GetStyle()->titleStyle.m_value == number; });
        PageScreenshot("map-title-" + FileName(format.title));
    }

    // Imported data: its columns fill the submenus; every graph kind draws.
    Do("data imported into the home page",
       []
       {
           // Writes the data straight into the home page's field: three columns and one row with
           // three values out of 10. The names and their order are what the next check expects to
           // read back from the submenus.
           g_theWeb.GetHomeSite()->GetHomePage()->m_dataXml =
               "<data><cols><col>Visits</col><col>Sales</col><col>Returns</col></cols>"
               "<row><val max='10'>4</val><val max='10'>7</val><val max='10'>2</val></row></data>";
       });
    Check("the graph-data submenus list the columns and the command is on",
          [main, action]
          {
              // Since the data did not come through a menu command, the submenus are refilled here
              // before their columns are read.
              main()->ConfigureGraphDataMenu();
              return main()->GetMainMenu().GetGraphDataColumns() ==
                         std::vector<std::string>{"Visits", "Sales", "Returns"} &&
                     action("change-sitemap-data-style")->get_enabled();
          });
    for (const SitemapChoiceEntry& kind : kSitemapGraphKinds)
    {
        // The target is one string made from the kind's number and 1. The wait below compares the
        // kind's number with the map's data style.
        const std::string target = MakeDataStyleTarget(kind.number, 1);
        const int32_t number = kind.number;
        Do(std::string("menu: graph data ") + kind.title,
           [main, target]
           {
               main()->GetActions().activate_action("change-sitemap-data-style",
                                                    Glib::Variant<Glib::ustring>::create(target));
           });
        Add(std::string("the map charted as ") + kind.title, [shown, number]
            { return shown() && CSiteMap::GetCurrentMap()->GetStyle()->dataStyle.m_value == number; });
        PageScreenshot("map-graph-" + FileName(kind.title));
    }

    // The style popover: the current style marked; choosing another.
    Do("the map style popover", [main] { main()->OpenSitemapStyleWindow(*FindWidget("mainMenuButton")); });
    WaitShown("sitemapStylePopover");
    Check("the current style's button is marked, with its thumbnail",
          [main]
          {
              const SitemapStylePopover* const popover = main()->GetSitemapStylePopover();
              // Counting the marks, instead of looking at one button, also catches a second button
              // left marked. Button 0 must be the marked one because Buttons was the last style
              // chosen; the steps since then changed the title format and the graph data.
              int marked = 0;
              for (const SitemapStyleButton* const button : popover->GetButtons())
                  marked += button->IsSitemapStyleSelected() ? 1 : 0;
              const SitemapStyleButton* const buttons = popover->FindButton(0);
              return marked == 1 && buttons->IsSitemapStyleSelected() && buttons->HasThumbnail() &&
                     buttons->GetBorderViewBorderWidth() == 3;
          });
    Screenshots("sitemapStylePopover", "map-style-popover");
    // Hovering is set by a call, so no real pointer is needed. Button 2 is not the current style,
    // so its border of 0 shows that hovering alone does not mark it as selected, where the border
    // is 3.
    Do("hovering over Isometric",
       [main] { main()->GetSitemapStylePopover()->FindButton(2)->SetHovering(true); });
    Check("a hovered button shows its name and no border",
          [main]
          {
              const SitemapStyleButton* const button = main()->GetSitemapStylePopover()->FindButton(2);
              return button->IsStyleNameShown() && button->GetBorderViewBorderWidth() == 0;
          });
    Screenshots("sitemapStylePopover", "map-style-popover-hover");
    // The 2 in the widget's name is the style number that the next step waits for.
    Activate("sitemapStyleButton2");
    Add("the map drawn as Isometric from the popover",
        [shown] { return shown() && CSiteMap::GetCurrentMap()->GetStyle()->GetStyleNumber() == 2; });
    Do("TreeView from the menu",
       [main] {
           main()->GetActions().activate_action("change-sitemap-style-to", Glib::Variant<int32_t>::create(5));
       });
    // The mark on button 2 has to go when the style is changed from the menu to number 5, for
    // which no button may be marked.
    Check("TreeView marks no button",
          [main]
          {
              for (const SitemapStyleButton* const button : main()->GetSitemapStylePopover()->GetButtons())
                  if (button->IsSitemapStyleSelected())
                      return false;
              return true;
          });
    Do("the popover closes", [main] { main()->GetSitemapStylePopover()->Hide(); });
    WaitGone("sitemapStylePopover");

    // The page-tree editor: hide one page, move another, close.
    Do("menu: table of contents",
       [main] {
           main()->GetActions().activate_action("change-sitemap-style-to", Glib::Variant<int32_t>::create(3));
       });
    // Waiting here makes sure that the map noted in the next step is the one drawn for style 3.
    Add("the contents map",
        [shown] { return shown() && CSiteMap::GetCurrentMap()->GetStyle()->GetStyleNumber() == 3; });
    // Shared between steps: one lambda stores the pointer and a later one reads it through its own
    // copy of the shared_ptr. The stored map pointer is just compared, not followed, so it does
    // not matter whether that map still exists.
    const auto unedited = std::make_shared<const CSiteMap*>();
    Do("menu: edit map",
       [main, unedited]
       {
           *unedited = CSiteMap::GetCurrentMap();
           main()->GetActions().activate_action("edit-page-tree");
       });
    WaitShown("sitemapTreePopover");
    Do("the editor closes unedited", [main] { main()->GetSitemapTreePopover()->Hide(); });
    WaitGone("sitemapTreePopover");
    Check("closing without an edit rebuilds nothing",
          [unedited] { return CSiteMap::GetCurrentMap() == *unedited; });
    Do("menu: edit map again", [main] { main()->GetActions().activate_action("edit-page-tree"); });
    WaitShown("sitemapTreePopover");
    Check("the editor lists the home page and its pages",
          [main]
          {
              const SitemapTreePopover* const editor = main()->GetSitemapTreePopover();
              // Row 0 is the home page. The steps below take row 1 as an ordinary page, so there
              // must be at least two rows.
              return editor->GetRows()->get_n_items() >= 2 && editor->ItemAtRow(1);
          });
    Screenshots("sitemapTreePopover", "page-tree-editor");
    Check("drops beside the home page or into a page's own branch are refused",
          [main]
          {
              SitemapTreePopover* const editor = main()->GetSitemapTreePopover();
              SitemapTreeItem* const home = editor->ItemAtRow(0);
              SitemapTreeItem* const page = editor->ItemAtRow(1);
              using Where = SitemapTreePopover::DropPosition;
              // Three drops that would break the tree: a page beside the root, the root into its
              // own descendant, and a page into itself. The last term makes sure that a refused
              // drop has left no trace in the model.
              return !editor->DropRow(*page, *home, Where::Before) &&
                     !editor->DropRow(*home, *page, Where::Onto) &&
                     !editor->DropRow(*page, *page, Where::Onto) && !editor->GetModel().IsChanged();
          });
    const auto hidden = std::make_shared<std::string>();
    const auto before = std::make_shared<const CSiteMap*>();
    Do("hiding a page",
       [main, hidden, before]
       {
           SitemapTreePopover* const editor = main()->GetSitemapTreePopover();
           SitemapTreeItem* const page = editor->ItemAtRow(1);
           *hidden = page->GetPage()->Url();
           *before = CSiteMap::GetCurrentMap();
           editor->GetModel().SetVisible(*page, false);
       });
    // Shows that the edit stays in the model until the editor closes. It also proves that the
    // address can be found in the map's text to begin with, without which its absence after the
    // rebuild would mean nothing.
    Check("the hidden page is in the map until the editor closes",
          [hidden] { return MapPageText().find(*hidden) != std::string::npos; });
    Do("the editor closes", [main] { main()->GetSitemapTreePopover()->Hide(); });
    WaitGone("sitemapTreePopover");
    Add("the map rebuilt without the hidden page",
        [shown, hidden, before]
        {
            // A different map object shows that closing after an edit rebuilt the map, the
            // opposite of the unedited case above.
            return shown() && CSiteMap::GetCurrentMap() != *before &&
                   MapPageText().find(*hidden) == std::string::npos;
        });
    PageScreenshot("page-tree-edited");

    // A modal window turns every command off; the menu's scan schedule item opens one.
    Do("menu: scan schedule", [this] { m_delegate.GetApplication()->activate_action("scan-schedule"); });
    WaitShown("ScanScheduleWindow");
    Check("with a modal window every command is off",
          [main, action]
          {
              main()->UpdateMainMenu();
              // The style command was on even without a map, so finding it off here shows that the
              // modal window overrides the other conditions.
              return !action("change-sitemap-style-to")->get_enabled() &&
                     !action("edit-page-tree")->get_enabled() && !action("home")->get_enabled();
          });
    Do("the schedules window closes", [this] { m_delegate.GetWindowManager()->CloseScanScheduleWindow(); });
    WaitGone("ScanScheduleWindow");
    Check("the commands are back",
          [main, action]
          {
              main()->UpdateMainMenu();
              return action("change-sitemap-style-to")->get_enabled() &&
                     action("edit-page-tree")->get_enabled();
          });
}
