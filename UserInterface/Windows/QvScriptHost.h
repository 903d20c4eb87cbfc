#pragma once
// The main window's script host: the program's side of the bridge between
// its own pages and the program. Its page-side script and the named message
// handlers live in a script world of their own that only the program's pages
// from the resources' help folder get: pages of the web and of a scanned
// folder can neither see nor post the messages. A message is answered by
// calling the page's resolvePromise with its promise id and the result; a
// message from any other page, with a malformed body or with parameters that
// do not fit its operation is dropped without an answer. Operations that
// start engine work or change the rules run only while the host is idle.
// The host also installs the pages' user scripts (the bridge, the rows of
// recent scans), composes support e-mails and shows the rule, page and
// spelling menus. Main thread only.
#include "Text/ScriptBridgeTexts.h"

#include <giomm/menumodel.h>
#include <giomm/simpleactiongroup.h>
#include <glibmm/refptr.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _JSCValue JSCValue;
namespace Gtk
{
class PopoverMenu;
class Widget;
} // namespace Gtk
class MainAppWindowController;

class QvScriptHost
{
public:
    // The pages whose address begins with helpFolderURL (a "file:" address
    // ending in "/") are the program's own.
    QvScriptHost(MainAppWindowController& controller, std::string helpFolderURL, std::string pageScript);
    ~QvScriptHost();

    QvScriptHost(const QvScriptHost&) = delete;
    QvScriptHost& operator=(const QvScriptHost&) = delete;

    // Registers the message handlers on the view (again for a new view) and
    // installs its user scripts.
    void AttachToWebView(WebKitWebView* view);
    // Installs the user scripts again: the bridge and the rows of recent scans.
    void SetMainAppWindowWebViewScripts();

    // Whether the address is one of the program's own pages.
    bool IsOwnPage(const char* address) const;

    // Composes a support e-mail once the view has told its user agent.
    void MailSupport();
    void MailSupportWithSubjectAndBody(const std::string& subject, const std::string& body);

    size_t CountRecentURLs() const;
    std::vector<RecentScanRow> GetRecentScanRows() const;

    // For the self-test: the menu shown now, if any.
    Gtk::PopoverMenu* GetContextMenu() { return m_menu.get(); }

private:
    // What an operation answers: a result now, or later through the callback
    // (a menu), or nothing at all (dropped).
    using Reply = std::function<void(const std::string&)>;
    void Receive(const char* name, JSCValue* body);
    void Run(BridgeMessage message, const std::vector<BridgeArgument>& arguments, Reply reply);
    void SendReply(const std::string& promiseId, const std::string& result);

    std::string GetRuleEnabled(const std::string& ruleId) const;
    std::string GetSpellingCorrect(const std::string& word) const;
    std::string DisplayRecentURLsOrQuickStart() const;
    std::string RerunRecentScan(const std::string& address, int64_t scanTypeRow);
    std::string OpenInDefaultBrowser(const std::string& address);
    void RuleOptions(const std::string& ruleId, Reply reply);
    void PageOptions(const std::string& address, Reply reply);
    void SpellOptions(const std::string& word, Reply reply);
    // Shows the menu over the web view where the pointer last pressed; done
    // runs once it has closed and its choice has been carried out.
    void PopUpMenu(const Glib::RefPtr<Gio::MenuModel>& model,
                   const Glib::RefPtr<Gio::SimpleActionGroup>& actions, std::function<void()> done);
    void ReportBrokenRule(const std::string& ruleId);

    MainAppWindowController& m_controller;
    const std::string m_helpFolderURL;
    const std::string m_pageScript;
    WebKitWebView* m_view = nullptr;
    double m_pointerX = 0;
    double m_pointerY = 0;
    std::unique_ptr<Gtk::PopoverMenu> m_menu;
    // The outcome of the last spelling menu: 0 none, 1 added, 2 removed.
    int32_t m_spellAction = 0;
    // Asynchronous answers check that the host still lives.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
