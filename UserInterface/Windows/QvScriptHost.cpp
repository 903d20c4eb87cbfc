/*
 * Answers the script messages that the program's own help pages post and shows the context menus
 * they ask for. A message enters through Receive, which checks the shown page, reads the body and
 * fits the parameters; Run picks the operation, and the result goes back through SendReply as a
 * script run in the bridge's world. Menu operations keep their reply and send it after the menu
 * has closed, guarded by the shared m_alive flag. The view is only watched through a weak pointer,
 * so m_view can turn null between two calls. AttachToWebView comes first: it sets that pointer,
 * the handlers and the click gesture that positions the menus.
 */
#include "Windows/QvScriptHost.h"

#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/Web.h"
#include "Foundation/Error.h"
#include "Host/AppScan.h"
#include "Maps/SiteMap.h"
#include "Platform/AppHost.h"
#include "Settings/Prefs.h"
#include "Settings/Rule.h"
#include "Settings/RuleSet.h"
#include "Settings/RuleSpelling.h"
#include "Text/StringConversionMethods.h"
#include "Text/WindowTexts.h"
#include "Windows/MainAppWindowController.h"

#include <giomm/menu.h>
#include <glibmm/main.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/popovermenu.h>
#include <webkit/webkit.h>

#include <array>

namespace
{

// The text of a script value; "" for none.
std::string ValueText(JSCValue* value)
{
    // Without this test JavaScript would spell the values out, and a body without "promiseID"
    // would give the text "undefined" as its id.
    if (!value || jsc_value_is_undefined(value) || jsc_value_is_null(value))
        return "";
    // The caller owns the returned characters, so they are copied into the result and freed with
    // g_free.
    char* const text = jsc_value_to_string(value);
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

// Lets a unique_ptr own the reference that the JavaScriptCore getters hand over. unique_ptr does
// not call its deleter for null, so no test is needed here.
struct ValueUnref
{
    void operator()(JSCValue* value) const { g_object_unref(value); }
};
using ValueRef = std::unique_ptr<JSCValue, ValueUnref>;

// More parameters than any operation takes are not read at all.
constexpr int32_t kMostParameters = 3;

// The body's promise id and parameters; none when the body is not a
// dictionary or a parameter is neither a text nor a whole number.
struct MessageBody
{
    // Empty when the page sent no id.
    std::string promiseId;
    // In the order the page sent them, each holding either a std::string or an int64_t.
    std::vector<BridgeArgument> parameters;
};
// Arrays and functions are objects too in JavaScript, so they are ruled out one by one before the
// properties are read. Whether the parameters suit the operation is decided later, in
// FitBridgeArguments.
std::optional<MessageBody> ReadBody(JSCValue* body)
{
    if (!body || !jsc_value_is_object(body) || jsc_value_is_array(body) || jsc_value_is_function(body))
        return std::nullopt;
    MessageBody message;
    // The temporary ValueRef lives to the end of the statement, so the value is still held while
    // ValueText reads it.
    message.promiseId = ValueText(ValueRef(jsc_value_object_get_property(body, "promiseID")).get());
    const ValueRef params(jsc_value_object_get_property(body, "params"));
    // Missing parameters are no error: a body of {promiseID: "7"} gives the id "7" and an empty
    // list, which suits operations that take none.
    if (!params || !jsc_value_is_array(params.get()))
        return message;
    const int32_t count =
        jsc_value_to_int32(ValueRef(jsc_value_object_get_property(params.get(), "length")).get());
    // A longer list refuses the whole message instead of being cut, so a length of 4 ends here and
    // the loop below runs at most three times.
    if (count > kMostParameters)
        return std::nullopt;
    for (int32_t i = 0; i < count; ++i)
    {
        const ValueRef item(jsc_value_object_get_property_at_index(params.get(), static_cast<guint>(i)));
        // The script's own type decides, with no conversion: the text "5" stays a text and the
        // number 5 becomes an int64_t.
        if (jsc_value_is_string(item.get()))
        {
            message.parameters.emplace_back(ValueText(item.get()));
        }
        else if (jsc_value_is_number(item.get()))
        {
            const double number = jsc_value_to_double(item.get());
            // Written as a negation so that NaN, which fails both comparisons, is refused too. The
            // limit lies just below 2^53, up to which a double holds whole numbers exactly, and
            // far inside int64_t, so the cast below is defined.
            if (!(number >= -9.0e15 && number <= 9.0e15))
                return std::nullopt;
            message.parameters.emplace_back(static_cast<int64_t>(number));
        }
        else
        {
            // One boolean, null or nested object is enough to refuse the whole message.
            return std::nullopt;
        }
    }
    return message;
}

// Throws when the index is missing or holds a number, so it relies on FitBridgeArguments having
// matched count and types before Run is called.
const std::string& TextAt(const std::vector<BridgeArgument>& arguments, size_t at)
{
    return std::get<std::string>(arguments.at(at));
}

// The scan request of each row of the scope choice.
constexpr std::array<const char*, 4> kScanActions = {"check-entire-site", "check-folder", "check-page",
                                                     "check-page-and-links"};

// States 0, 3 and 4 count as enabled. The rule menu writes 0 or 2, so a rule set to "ignored"
// there fails this test.
bool RuleIsEnabled(const CRule& rule)
{
    const int32_t state = rule.GetState();
    return state == 0 || state == 3 || state == 4;
}

// The link is a temporary used only as the key of the lookup. Menu actions keep the address and
// call this again when they run, instead of holding a page pointer while the menu is open.
CPage* FindCrawledPage(const std::string& address)
{
    const CLink link(nullptr, address.c_str(), 0);
    return g_theWeb.FindPage(link);
}

// Checks the crawled page again, saves the map to its own document and
// shows the report regenerated; only from idle and with a current map.
void RecheckPage(const std::string& address)
{
    // Everything is looked up and the idle state tested again here, although PageOptions did so
    // before showing the menu: a scan may have begun while the menu was open.
    CSiteMap* const map = CSiteMap::GetCurrentMap();
    CPage* const page = FindCrawledPage(address);
    if (!map || !page || AppGetState() != kHostIdle)
        return;
    AppResetProgress();
    AppSetStateMapping();
    try
    {
        page->SetFlags(8, true);
        g_theWeb.RecheckPage(page);
        if (!map->GetDocumentPath().empty())
            SaveMapOnThread(map, map->GetDocumentPath());
    }
    catch (CError* error)
    {
        // The error is thrown as a pointer, so this handler has to release it, and only after the
        // report has read it.
        CError::Report(error, kMessageBoxError, nullptr);
        CError::Release(error);
    }
    // These closing calls stand after the handler so that they also run when the recheck or the
    // saving threw a CError; inside the try block they would be skipped.
    AppScanEnded();
    AppResetProgress();
}

} // namespace

// The controller is kept by reference and has to outlive the host. Nothing is connected to a view
// until AttachToWebView.
QvScriptHost::QvScriptHost(MainAppWindowController& controller, std::string helpFolderURL,
                           std::string pageScript)
    : m_controller(controller), m_helpFolderURL(std::move(helpFolderURL)), m_pageScript(std::move(pageScript))
{
}

// The flag is cleared first, so that replies and idle callbacks still waiting return before they
// touch the host. Then whatever GTK or GLib holds that points back here is undone.
QvScriptHost::~QvScriptHost()
{
    *m_alive = false;
    // A popover has to leave its parent before it is destroyed, and m_menu is destroyed right
    // after this body.
    if (m_menu)
        m_menu->unparent();
    if (m_view)
    {
        // The handlers carry this host as their data, and GLib would write null into m_view when
        // the view dies, so both ties are cut while the host's memory is still valid.
        WebKitUserContentManager* const manager = webkit_web_view_get_user_content_manager(m_view);
        g_signal_handlers_disconnect_by_data(manager, this);
        g_object_remove_weak_pointer(G_OBJECT(m_view), reinterpret_cast<gpointer*>(&m_view));
    }
}

void QvScriptHost::AttachToWebView(WebKitWebView* view)
{
    // The menu is a child of the old view and has to leave it before the host moves on to another
    // one.
    if (m_menu)
    {
        m_menu->unparent();
        m_menu.reset();
    }
    if (m_view)
    {
        // Matching by data removes the connections of all message names in one call. Without it a
        // message of the old view would still reach this host.
        g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(m_view), this);
        g_object_remove_weak_pointer(G_OBJECT(m_view), reinterpret_cast<gpointer*>(&m_view));
    }
    m_view = view;
    // Takes no reference, so the host does not keep the view alive; GLib sets m_view to null when
    // the view is finalised.
    g_object_add_weak_pointer(G_OBJECT(m_view), reinterpret_cast<gpointer*>(&m_view));
    WebKitUserContentManager* const manager = webkit_web_view_get_user_content_manager(view);
    for (const char* const name : GetBridgeMessageNames())
    {
        // Only scripts of the bridge's world see these handlers.
        webkit_user_content_manager_register_script_message_handler(manager, name, kScriptBridgeWorld);
        // The detail after "::" limits a connection to one message name, so each name needs a
        // connection of its own.
        const std::string signal = std::string("script-message-received::") + name;
        // The plus turns the lambda into a plain function pointer, as a C callback requires. It
        // can therefore capture nothing, and the host travels in the data argument.
        g_signal_connect(manager, signal.c_str(),
                         G_CALLBACK(+[](WebKitUserContentManager* source, JSCValue* body, gpointer data)
                                    {
                                        // The detail of the signal is the message's name.
                                        GSignalInvocationHint* const hint =
                                            g_signal_get_invocation_hint(source);
                                        // Without a hint the name is null, and Receive drops the
                                        // message.
                                        static_cast<QvScriptHost*>(data)->Receive(
                                            hint ? g_quark_to_string(hint->detail) : nullptr, body);
                                    }),
                         this);
    }
    // Where the pointer last pressed: the menus open there.
    auto click = Gtk::GestureClick::create();
    // Button 0 stands for any button, so a right click that opens a menu is recorded as well as a
    // left one.
    click->set_button(0);
    // In the capture phase the gesture sees the press before the web view handles it, so the
    // position is stored even when the page uses the click itself.
    click->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    click->signal_pressed().connect(
        [this](int, double x, double y)
        {
            // Relative to the view, which is also the parent of the menu, so PopUpMenu can use the
            // numbers without converting them.
            m_pointerX = x;
            m_pointerY = y;
        });
    Glib::wrap(GTK_WIDGET(view))->add_controller(click);
    SetMainAppWindowWebViewScripts();
}

bool QvScriptHost::IsOwnPage(const char* address) const
{
    // WebKit hands the address normalised; an escaped "/" or a ".." left in
    // it could still lead out of the folder.
    const std::string text = address ? address : "";
    return text.starts_with(m_helpFolderURL) && text.find("%2F") == std::string::npos &&
           text.find("%2f") == std::string::npos && text.find("/../") == std::string::npos &&
           text.find("%2E") == std::string::npos && text.find("%2e") == std::string::npos;
}

// Removing all scripts first makes the call repeatable; otherwise each call would add another copy
// of the bridge. Scripts run when a page loads, so a change shows in pages loaded afterwards.
void QvScriptHost::SetMainAppWindowWebViewScripts()
{
    if (!m_view)
        return;
    WebKitUserContentManager* const manager = webkit_web_view_get_user_content_manager(m_view);
    webkit_user_content_manager_remove_all_scripts(manager);
    // The "*" makes the address a pattern for everything below the folder, and the null ends the
    // list, as WebKit expects.
    const std::string allowed = m_helpFolderURL + "*";
    const char* const allowList[] = {allowed.c_str(), nullptr};
    const auto add = [&](const std::string& source)
    {
        // Injected at the document's end, when the page's elements exist, and into frames as well
        // as the top page. The manager keeps its own reference, so ours is dropped after adding.
        WebKitUserScript* const script = webkit_user_script_new_for_world(
            source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END,
            kScriptBridgeWorld, allowList, nullptr);
        webkit_user_content_manager_add_script(manager, script);
        webkit_user_script_unref(script);
    };
    if (!m_pageScript.empty())
        add(m_pageScript);
    // The rows become part of the script's text, so a later scan appears only after this method
    // has run again.
    const std::vector<RecentScanRow> rows = GetRecentScanRows();
    if (!rows.empty())
        add(BuildRecentScansScript(rows, m_controller.GetNumberOfScanTypes()));
}

size_t QvScriptHost::CountRecentURLs() const
{
    return static_cast<size_t>(MainAppWindowController::CountRecentURLs());
}

// Keeps the stored order and translates the stored kind number into a row of the scan type choice,
// the same numbering that RerunRecentScan accepts.
std::vector<RecentScanRow> QvScriptHost::GetRecentScanRows() const
{
    std::vector<RecentScanRow> rows;
    for (const CPrefsVectorEntry& entry : g_thePrefs.m_recentScans.m_value)
        rows.push_back({entry.m_text, GetScanTypeRowOfRecentScanKind(entry.m_number)});
    return rows;
}

// Each check that fails returns without a reply. The cheap tests on name and page come first, so a
// body is parsed only for a known message from an own page.
void QvScriptHost::Receive(const char* name, JSCValue* body)
{
    if (!name || !m_view)
        return;
    const std::optional<BridgeMessage> message = FindBridgeMessage(name);
    // WebKit does not say which frame posted: the view must show one of the
    // program's own pages now, whatever else the world's script guarantees.
    if (!message || !IsOwnPage(webkit_web_view_get_uri(m_view)))
        return;
    std::optional<MessageBody> read = ReadBody(body);
    if (!read)
        return;
    // The parameters are moved out here and must not be read from the body again; its promise id
    // stays valid for the reply.
    std::optional<std::vector<BridgeArgument>> arguments =
        FitBridgeArguments(*message, std::move(read->parameters));
    if (!arguments)
        return;
    // A menu answers long after this function has returned, so the promise id is copied. The flag
    // is shared by ownership, so it can still be read when the host itself is gone.
    Run(*message, *arguments,
        [this, alive = m_alive, promiseId = read->promiseId](const std::string& result)
        {
            if (*alive)
                SendReply(promiseId, result);
        });
}

// The switch relies on arguments already fitted to the message. A new operation has to call the
// reply or pass it on, or its page gets no answer.
void QvScriptHost::Run(BridgeMessage message, const std::vector<BridgeArgument>& arguments, Reply reply)
{
    switch (message)
    {
    case BridgeMessage::ShowHelp:
        m_controller.GoToQuickStartPage();
        reply("");
        break;
    case BridgeMessage::MailSupport:
        // Answered at once, since composing the mail has no result to report.
        reply("");
        MailSupport();
        break;
    case BridgeMessage::GetCopyrightString:
        reply(kCopyrightText);
        break;
    case BridgeMessage::DisplayRecentURLsOrQuickStart:
        reply(DisplayRecentURLsOrQuickStart());
        break;
    case BridgeMessage::RerunRecentScanWithURLandWithScanType:
        reply(RerunRecentScan(TextAt(arguments, 0), std::get<int64_t>(arguments.at(1))));
        break;
    case BridgeMessage::ViewSource:
        reply("");
        break;
    case BridgeMessage::GetRuleEnabled:
        reply(GetRuleEnabled(TextAt(arguments, 0)));
        break;
    case BridgeMessage::GetSpellingCorrect:
        reply(GetSpellingCorrect(TextAt(arguments, 0)));
        break;
    case BridgeMessage::SpellOptions:
        // The text is the second parameter, at index 1, here and for the other menus and the
        // default browser. The reply is moved along because it is called after the menu closes.
        SpellOptions(TextAt(arguments, 1), std::move(reply));
        break;
    case BridgeMessage::RuleOptions:
        RuleOptions(TextAt(arguments, 1), std::move(reply));
        break;
    case BridgeMessage::PageOptions:
        PageOptions(TextAt(arguments, 1), std::move(reply));
        break;
    case BridgeMessage::ReplayOptions:
        reply("false");
        break;
    case BridgeMessage::OpenInDefaultBrowser:
        reply(OpenInDefaultBrowser(TextAt(arguments, 1)));
        break;
    }
}

// The view is tested again because a menu's answer can come after the view has gone. The script's
// length is given as -1, so WebKit measures it up to the closing null, and no callback is passed,
// so its outcome is not reported.
void QvScriptHost::SendReply(const std::string& promiseId, const std::string& result)
{
    if (!m_view)
        return;
    const std::string script = BuildBridgeReply(promiseId, result);
    // Into the bridge's world of the page, where resolvePromise waits.
    webkit_web_view_evaluate_javascript(m_view, script.c_str(), -1, kScriptBridgeWorld, nullptr, nullptr,
                                        nullptr, nullptr);
}

std::string QvScriptHost::GetRuleEnabled(const std::string& ruleId) const
{
    const CRule* const rule = g_theRuleSet.FindRule(ruleId);
    return rule && RuleIsEnabled(*rule) ? "true" : "false";
}

// Asks only the user's own dictionary, not the installed ones, so "true" means that the word was
// added there.
std::string QvScriptHost::GetSpellingCorrect(const std::string& word) const
{
    const auto& words = GetUserSpellingDictionary().m_words;
    return !word.empty() && words.contains(StringConversionMethods::ConvertStringToOsString(word)) ? "true"
                                                                                                   : "false";
}

std::string QvScriptHost::DisplayRecentURLsOrQuickStart() const
{
    return CountRecentURLs() > 0 ? "quickstartiframe" : "recenturlsiframe";
}

// The row must exist both in the window's choice and in kScanActions. With four scan types row 2
// requests "check-page" and row 4 is refused. "true" means that the window accepted the request,
// not that the scan has finished.
std::string QvScriptHost::RerunRecentScan(const std::string& address, int64_t scanTypeRow)
{
    // A scan starts only from idle, through the window's own scan request.
    if (AppGetState() != kHostIdle || scanTypeRow < 0 || scanTypeRow >= m_controller.GetNumberOfScanTypes() ||
        static_cast<size_t>(scanTypeRow) >= kScanActions.size())
        return "false";
    return m_controller.RequestScan(kScanActions[static_cast<size_t>(scanTypeRow)], address) ? "true"
                                                                                             : "false";
}

// "true" tells that the launch was requested; it runs asynchronously without a callback, so a
// failure to open is not reported.
std::string QvScriptHost::OpenInDefaultBrowser(const std::string& address)
{
    if (!IsAddressForDefaultBrowser(address))
        return "false";
    g_app_info_launch_default_for_uri_async(address.c_str(), nullptr, nullptr, nullptr, nullptr);
    return "true";
}

void QvScriptHost::MailSupport()
{
    if (!m_view)
        return;
    const char* const agent = webkit_settings_get_user_agent(webkit_web_view_get_settings(m_view));
    // Returns an allocated text or null. Null is replaced by "Linux" below, and g_free accepts it.
    char* const system = g_get_os_info(G_OS_INFO_KEY_PRETTY_NAME);
    const std::string systemName = system ? system : "Linux";
    g_free(system);
    MailSupportWithSubjectAndBody(
        BuildSupportMailSubject(AppGetVersion()),
        BuildSupportMailBody(systemName, agent ? agent : "", g_thePrefs.DumpChanged(nullptr)));
}

void QvScriptHost::MailSupportWithSubjectAndBody(const std::string& subject, const std::string& body)
{
    if (!m_view)
        return;
    // The address becomes part of a script's source, so it is quoted as a script string before it
    // is assigned to the location.
    const std::string address = BuildMailtoAddress(kSupportMailAddress, subject, body);
    // The window's navigation policy hands "mailto:" to the mail program.
    const std::string script = "window.location.href = " + QuoteScriptString(address) + ";";
    webkit_web_view_evaluate_javascript(m_view, script.c_str(), -1, kScriptBridgeWorld, nullptr, nullptr,
                                        nullptr, nullptr);
}

// Needs a living view, which the callers test before they build the menu.
void QvScriptHost::PopUpMenu(const Glib::RefPtr<Gio::MenuModel>& model,
                             const Glib::RefPtr<Gio::SimpleActionGroup>& actions, std::function<void()> done)
{
    // The assignment below destroys the previous popover, which first has to leave its parent.
    if (m_menu)
        m_menu->unparent();
    m_menu = std::make_unique<Gtk::PopoverMenu>(model);
    m_menu->set_name("bridgeContextMenu");
    m_menu->set_has_arrow(false);
    // The group's name is the prefix of the items' actions, as in "bridge.view-page"; with another
    // name the items would find no action and stay disabled.
    m_menu->insert_action_group("bridge", actions);
    m_menu->set_parent(*Glib::wrap(GTK_WIDGET(m_view)));
    // A rectangle of one by one at the last press: 120.7 and 45.2 give 120 and 45.
    const Gdk::Rectangle at(static_cast<int>(m_pointerX), static_cast<int>(m_pointerY), 1, 1);
    m_menu->set_pointing_to(at);
    m_menu->signal_closed().connect(
        [this, alive = m_alive, done = std::move(done)]
        {
            // A chosen item runs after the menu closes: answer once it has.
            Glib::signal_idle().connect_once(
                [this, alive, done]
                {
                    if (!*alive)
                        return;
                    // The answer goes out before the menu is dropped, and both wait for the idle
                    // callback, because the popover must not be destroyed inside its own closed
                    // signal. If another menu is visible by then, it is kept.
                    done();
                    if (m_menu && !m_menu->get_visible())
                    {
                        m_menu->unparent();
                        m_menu.reset();
                    }
                });
        });
    m_menu->popup();
}

// The actions keep the rule's id instead of the pointer found here and look the rule up again when
// they run.
void QvScriptHost::RuleOptions(const std::string& ruleId, Reply reply)
{
    CRule* const rule = g_theRuleSet.FindRule(ruleId);
    // The rules do not change while a scan checks pages with them.
    if (!rule || AppGetState() != kHostIdle || !m_view)
    {
        reply("false");
        return;
    }
    auto actions = Gio::SimpleActionGroup::create();
    auto state = actions->add_action_radio_string(
        "rule-state",
        [ruleId](const Glib::ustring& chosen)
        {
            // A scan may have started while the menu was open; the choice is then dropped.
            if (CRule* const found = g_theRuleSet.FindRule(ruleId); found && AppGetState() == kHostIdle)
                found->SetState(chosen == "enabled" ? 0 : 2);
        },
        RuleIsEnabled(*rule) ? "enabled" : "ignored");
    actions->add_action("report-broken-rule", [this, ruleId] { ReportBrokenRule(ruleId); });
    auto menu = Gio::Menu::create();
    auto choices = Gio::Menu::create();
    // The part after "::" is the value handed to the action and must match the words used there:
    // "enabled" sets state 0 and "ignored" sets state 2.
    choices->append("Enabled", "bridge.rule-state::enabled");
    choices->append("Ignore Always", "bridge.rule-state::ignored");
    menu->append_section(choices);
    auto report = Gio::Menu::create();
    report->append("Report Broken Rule...", "bridge.report-broken-rule");
    menu->append_section(report);
    // The state is read after the choice has been carried out, so a menu closed without a choice
    // reports the rule as it stands.
    PopUpMenu(menu, actions,
              [ruleId, reply]
              {
                  const CRule* const found = g_theRuleSet.FindRule(ruleId);
                  reply(found && found->GetState() == 0 ? "true" : "false");
              });
}

// Looks for a page with an issue of this rule to name as an example in the mail. The struct
// carries the rule in and the address out through the single data pointer of the page walk.
void QvScriptHost::ReportBrokenRule(const std::string& ruleId)
{
    struct Search
    {
        const CRule* rule;
        std::string address;
    } search{g_theRuleSet.FindRule(ruleId), {}};
    if (!search.rule)
        return;
    g_theWeb.ForEachPage(
        +[](CPage* page, void* data)
        {
            auto* const found = static_cast<Search*>(data);
            // The callback cannot stop the walk, so once an address is found the remaining pages
            // return here and the first match is kept.
            if (!found->address.empty())
                return;
            for (const CIssue& issue : page->m_issues)
                if (issue.m_rule == found->rule)
                {
                    found->address = page->GetUrlWithoutFragment();
                    return;
                }
        },
        &search);
    // When no page has such an issue, the address handed to the body is empty.
    MailSupportWithSubjectAndBody(BuildBrokenRuleMailSubject(AppGetVersion(), ruleId),
                                  BuildBrokenRuleMailBody(search.address));
}

void QvScriptHost::PageOptions(const std::string& address, Reply reply)
{
    if (AppGetState() != kHostIdle || !m_view || !FindCrawledPage(address))
    {
        reply("false");
        return;
    }
    auto actions = Gio::SimpleActionGroup::create();
    // Both actions capture the address and search for the page again, so a page that has gone by
    // then is left alone.
    actions->add_action("recheck-page", [address] { RecheckPage(address); });
    actions->add_action("view-page",
                        [address]
                        {
                            if (FindCrawledPage(address))
                                AppNavigate(address.c_str());
                        });
    auto menu = Gio::Menu::create();
    menu->append("Recheck Page", "bridge.recheck-page");
    menu->append("View Page", "bridge.view-page");
    // "true" tells that the menu was shown, whichever item was chosen and also when none was.
    PopUpMenu(menu, actions, [reply] { reply("true"); });
}

void QvScriptHost::SpellOptions(const std::string& word, Reply reply)
{
    // Reset before the checks, so that an earlier menu's outcome cannot appear in this answer.
    m_spellAction = 0;
    if (AppGetState() != kHostIdle || !m_view || word.empty())
    {
        reply("0");
        return;
    }
    const OsString wide = StringConversionMethods::ConvertStringToOsString(word);
    // Decides which of the two word items is enabled: a known word can only be removed, an unknown
    // one only added.
    const bool known = GetUserSpellingDictionary().m_words.contains(wide);
    auto actions = Gio::SimpleActionGroup::create();
    actions
        ->add_action("add-to-dictionary",
                     [this, wide]
                     {
                         AddUserDictionaryWord(GetUserSpellingDictionary(), wide);
                         m_spellAction = 1;
                     })
        ->set_enabled(!known);
    actions
        ->add_action("remove-from-dictionary",
                     [this, wide]
                     {
                         CUserSpellingDictionary& dictionary = GetUserSpellingDictionary();
                         // Marked changed, so that the removal is kept too.
                         if (dictionary.m_words.erase(wide) > 0)
                             dictionary.m_changed = true;
                         m_spellAction = 2;
                     })
        ->set_enabled(known);
    // The stored language becomes the initial state of the radio action, which marks the matching
    // item in the submenu.
    const std::string current =
        StringConversionMethods::ConvertOsStringToString(g_thePrefs.m_spellingLanguage.m_value);
    actions->add_action_radio_string(
        "language",
        [this](const Glib::ustring& code)
        {
            g_thePrefs.m_spellingLanguage.m_value =
                StringConversionMethods::ConvertStringToOsString(code.raw());
            // A change of language does not alter the word's standing, so it is answered with 0.
            m_spellAction = 0;
        },
        current);
    auto menu = Gio::Menu::create();
    auto words = Gio::Menu::create();
    words->append("Add to Dictionary", "bridge.add-to-dictionary");
    words->append("Remove from Dictionary", "bridge.remove-from-dictionary");
    menu->append_section(words);
    auto languages = Gio::Menu::create();
    for (const CSpellingDictionaryInfo& language : GetInstalledSpellingDictionaries())
    {
        auto item = Gio::MenuItem::create(language.m_displayName, "bridge.language");
        // The display name is what the user sees; the language code travels as the target. It has
        // to be a string variant, the type that the radio action compares with its state.
        item->set_action_and_target("bridge.language",
                                    Glib::Variant<Glib::ustring>::create(language.m_language));
        languages->append_item(item);
    }
    auto more = Gio::Menu::create();
    more->append_submenu("Default Language", languages);
    menu->append_section(more);
    // The outcome is read when the reply is sent, not when the menu is built, so it holds 1 or 2
    // after a word action.
    PopUpMenu(menu, actions, [this, reply] { reply(std::to_string(m_spellAction)); });
}
