// The main menu's enabling rule over the host's state, a current map, a
// modal window and the web view, and the menu's items and targets.
#include "Menus/MainMenuEnabling.h"
#include "Menus/MainMenuActions.h"
#include "Menus/MainMenuEntries.h"
#include "Menus/SitemapStyleTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace
{
namespace Action = MainMenuAction;

// Host states.
constexpr int32_t kUninitialised = 0;
// In the cases below this is the one state that offers more than hiding the program.
constexpr int32_t kIdle = 1;
constexpr int32_t kMapping = 2;
constexpr int32_t kCancelling = 3;
constexpr int32_t kTerminating = 4;
constexpr int32_t kBusy = 5;
constexpr int32_t kPaused = 6;

// Asks the rule about each action found in the menu and gathers those it allows. A set lets a test
// compare the whole outcome at once, whatever the menu's order and however often an action occurs
// in it.
std::set<std::string> EnabledActions(const MainMenuSituation& situation)
{
    std::set<std::string> enabled;
    for (const std::string& action : CollectMainMenuActions(GetMainMenuEntries()))
        if (IsMainMenuActionEnabled(action, situation))
            enabled.insert(action);
    return enabled;
}

std::set<std::string> AllActions()
{
    // The vector needs a name because begin and end must come from the same object; two calls
    // could return two different vectors.
    const std::vector<std::string> actions = CollectMainMenuActions(GetMainMenuEntries());
    return {actions.begin(), actions.end()};
}

// Works on its own copy, so the caller's set stays whole. Removing an action that is not in the
// set does nothing, so a command missing from the menu goes unnoticed here.
std::set<std::string> Without(std::set<std::string> actions, std::initializer_list<std::string_view> removed)
{
    for (const std::string_view action : removed)
        actions.erase(std::string(action));
    return actions;
}

// The starting point the tests vary: an idle host with its main window present. The map flag also
// sets the graph data, so a test that needs a map without data must clear the data itself. The
// modal window and loading flags keep their defaults, and the expected sets rely on both being
// false.
MainMenuSituation Idle(bool map)
{
    MainMenuSituation situation;
    situation.hostState = kIdle;
    situation.mainWindowExists = true;
    situation.windowManagerExists = true;
    situation.currentMapExists = map;
    situation.graphDataAvailable = map;
    situation.webViewCanGoBack = true;
    situation.webViewCanGoForward = true;
    return situation;
}

// What an idle window whose web view can go both ways and is not loading
// offers without a map.
const std::initializer_list<std::string_view> kMapCommands{
    Action::kImportMapData, Action::kSaveChangesOrSaveAs,    Action::kSaveAs,
    Action::kExport,        Action::kPrintCurrentReport,     Action::kGoToReport,
    Action::kEditPageTree,  Action::kChangeSitemapDataStyle,
};

TEST(MainMenuEnabling, HostStateMapAndModalWindowDecideTheEnabledSet)
{
    const std::set<std::string> everything = AllActions();
    // Stop is left out because nothing is loading in this situation; Reload stays in for the same
    // reason.
    const std::set<std::string> idleWithMap = Without(everything, {Action::kStop});
    const std::set<std::string> idleWithoutMap = Without(idleWithMap, kMapCommands);
    struct Case
    {
        int32_t hostState;
        bool map;
        bool modal;
        std::set<std::string> expected;
    };
    // Hiding the program is the program's own command, never disabled.
    const std::set<std::string> hide{std::string(Action::kHide)};
    // Each row changes the state, the map or the modal window. A map does not help outside the
    // idle state, and a modal window reduces even an idle host to the hide command.
    const Case cases[] = {
        {kIdle, true, false, idleWithMap},   {kIdle, false, false, idleWithoutMap},
        {kIdle, true, true, hide},           {kIdle, false, true, hide},
        {kUninitialised, true, false, hide}, {kMapping, true, false, hide},
        {kMapping, false, false, hide},      {kCancelling, true, false, hide},
        {kTerminating, true, false, hide},   {kBusy, true, false, hide},
        {kPaused, true, false, hide},        {kPaused, false, true, hide},
    };
    for (const Case& c : cases)
    {
        MainMenuSituation situation = Idle(c.map);
        // Set after Idle(), which has already written the idle state into the situation.
        situation.hostState = c.hostState;
        situation.modalWindowShown = c.modal;
        EXPECT_EQ(EnabledActions(situation), c.expected)
            << "state " << c.hostState << (c.map ? " with" : " without") << " a map"
            << (c.modal ? ", modal window" : "");
    }
}

TEST(MainMenuEnabling, NothingButHideWithoutAMainWindowEvenTheApplicationCommands)
{
    // Everything else is at its most permissive, idle with a map, so the missing window alone must
    // account for the result.
    MainMenuSituation situation = Idle(true);
    situation.mainWindowExists = false;
    EXPECT_EQ(EnabledActions(situation), std::set<std::string>{std::string(Action::kHide)});
    for (const std::string_view action : {Action::kAbout, Action::kQuit, Action::kCloseWindow})
    {
        // These three need no map, which shows that the idle state and the window are what they
        // depend on.
        EXPECT_TRUE(IsMainMenuActionEnabled(action, Idle(false))) << action;
        MainMenuSituation scanning = Idle(false);
        scanning.hostState = kMapping;
        EXPECT_FALSE(IsMainMenuActionEnabled(action, scanning)) << action;
    }
}

TEST(MainMenuEnabling, BrowserCommandsFollowTheWebView)
{
    struct Case
    {
        bool back, forward, loading;
    };
    // Back and forward are tried both with and without loading, so a rule that tied them to
    // loading would fail. Stop and Reload must be opposites in each case.
    for (const Case c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, false},
                         Case{true, true, true}})
    {
        MainMenuSituation situation = Idle(false);
        situation.webViewCanGoBack = c.back;
        situation.webViewCanGoForward = c.forward;
        situation.webViewIsLoading = c.loading;
        EXPECT_EQ(IsMainMenuActionEnabled(Action::kBack, situation), c.back);
        EXPECT_EQ(IsMainMenuActionEnabled(Action::kForward, situation), c.forward);
        EXPECT_EQ(IsMainMenuActionEnabled(Action::kStop, situation), c.loading);
        EXPECT_EQ(IsMainMenuActionEnabled(Action::kReload, situation), !c.loading);
        EXPECT_TRUE(IsMainMenuActionEnabled(Action::kHome, situation));
    }
}

TEST(MainMenuEnabling, GraphDataNeedsDataAndAStyleThatDrawsCharts)
{
    MainMenuSituation situation = Idle(true);
    // The map is still there, so this shows that a map alone does not enable the command.
    situation.graphDataAvailable = false;
    EXPECT_FALSE(IsMainMenuActionEnabled(Action::kChangeSitemapDataStyle, situation));
    // Style and title format stay choosable without a map: they set the next scan's style.
    MainMenuSituation noMap = Idle(false);
    EXPECT_TRUE(IsMainMenuActionEnabled(Action::kChangeSitemapStyleTo, noMap));
    EXPECT_TRUE(IsMainMenuActionEnabled(Action::kChangeSitemapTitleFormatTo, noMap));
    EXPECT_TRUE(IsMainMenuActionEnabled(Action::kScanOptions, noMap));
    EXPECT_TRUE(IsMainMenuActionEnabled(Action::kScanSchedule, noMap));
}

TEST(MainMenuEnabling, FullScreenTitle)
{
    EXPECT_EQ(FullScreenMenuTitle(false), "Enter Full Screen");
    EXPECT_EQ(FullScreenMenuTitle(true), "Exit Full Screen");
}

// Searches depth first and returns the first submenu with the label, testing an entry before its
// children. The result points into the given entries and is valid only as long as they are; it is
// null when no submenu matches, so callers assert before using it.
const MainMenuEntry* FindSubmenu(const std::vector<MainMenuEntry>& entries, std::string_view label)
{
    for (const MainMenuEntry& entry : entries)
    {
        if (entry.kind == MainMenuEntry::Kind::Submenu && entry.label == label)
            return &entry;
        if (const MainMenuEntry* found = FindSubmenu(entry.children, label))
            return found;
    }
    return nullptr;
}

TEST(MainMenuEntries, MapChoicesCarryTheirNumbersAndTheHooksAreThere)
{
    const std::vector<MainMenuEntry>& entries = GetMainMenuEntries();
    const MainMenuEntry* styles = FindSubmenu(entries, "Map Style");
    // An ASSERT ends the test here, where an EXPECT would go on to follow a null pointer.
    ASSERT_NE(styles, nullptr);
    ASSERT_EQ(styles->children.size(), kSitemapStyles.size());
    std::set<int32_t> numbers;
    for (const MainMenuEntry& item : styles->children)
    {
        EXPECT_EQ(item.action, Action::kChangeSitemapStyleTo);
        // std::get throws if the target holds another type, so this also checks that a style's
        // target is a number.
        numbers.insert(std::get<int32_t>(item.target));
    }
    // The set drops repeats, so a style listed twice in place of another shows up as a missing
    // number. The order of the styles is left open.
    EXPECT_EQ(numbers, (std::set<int32_t>{0, 1, 2, 3, 4, 5, 6, 100, 101, 102, 103, 104, 105}));

    const MainMenuEntry* formats = FindSubmenu(entries, "Title Format");
    ASSERT_NE(formats, nullptr);
    // Must come before the loop, which indexes the children up to 4. Unlike the styles, the
    // formats are compared place by place, so their order counts.
    ASSERT_EQ(formats->children.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(std::get<int32_t>(formats->children[i].target), kSitemapTitleFormats[i].number);

    const MainMenuEntry* graphs = FindSubmenu(entries, "Graph Data");
    ASSERT_NE(graphs, nullptr);
    std::set<std::string> targets;
    // Entries of other kinds, such as separators or nested submenus, are skipped, because reading
    // a string target from them could throw.
    for (const MainMenuEntry& item : graphs->children)
        if (item.kind == MainMenuEntry::Kind::Item)
            targets.insert(std::get<std::string>(item.target));
    EXPECT_EQ(targets, (std::set<std::string>{"0:0", "1:0", "4:0"}));
    for (const std::string_view label : {"Thermometer", "Wedge", "Export To"})
    {
        // These submenus have an id but no children in the table, so code that fills them can find
        // them by id. Giving them fixed children or dropping the id breaks the test.
        const MainMenuEntry* hook = FindSubmenu(entries, label);
        ASSERT_NE(hook, nullptr) << label;
        EXPECT_FALSE(hook->id.empty()) << label;
        EXPECT_TRUE(hook->children.empty()) << label;
    }
    const std::vector<std::string> actions = CollectMainMenuActions(entries);
    for (const std::string_view action :
         {Action::kScanSchedule, Action::kEditPageTree, Action::kOpenExistingFile, Action::kCheckEntireSite,
          Action::kGoToReport, Action::kHide})
        EXPECT_NE(std::ranges::find(actions, action), actions.end()) << action;
}

TEST(SitemapStyleTable, DataStyleTargetsRoundTripAndRejectJunk)
{
    EXPECT_EQ(MakeDataStyleTarget(2, 7), "2:7");
    // The second part is wider than the first: int64_t against int.
    EXPECT_EQ(ParseDataStyleTarget("2:7"), std::make_pair(2, int64_t{7}));
    EXPECT_EQ(ParseDataStyleTarget("0:0"), std::make_pair(0, int64_t{0}));
    // Both parts must be present and consist of digits alone, with no sign, space or third part.
    // 99999999999 has the right form but does not fit a 32-bit int, so it must be refused and not
    // wrapped.
    for (const std::string_view junk :
         {"", ":", "2", "2:", ":3", "a:1", "1:b", "1:2:3", "1:-1", " 1:2", "1:2 ", "99999999999:1"})
        EXPECT_FALSE(ParseDataStyleTarget(junk).has_value()) << junk;
}
} // namespace
